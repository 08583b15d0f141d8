// WebGL throws a TypeError when it is given no shader object where desktop OpenGL
// reports GL_INVALID_VALUE and goes on. A shader that failed to build is the name 0,
// which the program attaches all the same: here it gets the desktop's answer, so that
// the program runs on and reports its OpenGL errors, as it does on the desktop.
mergeInto(LibraryManager.library, {
  glAttachShader__deps: ['$GL'],
  glAttachShader__sig: 'vii',
  glAttachShader: function(program, shader) {
    if (!GL.shaders[shader] || !GL.programs[program]) {
      GL.recordError(0x501 /* GL_INVALID_VALUE */);
      return;
    }
    GLctx.attachShader(GL.programs[program], GL.shaders[shader]);
  },
});
