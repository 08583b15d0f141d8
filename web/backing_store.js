// The canvas's backing store at the display's density. The page measures the canvas and
// asks for a size of its backing store; GLFW then tells the program, through the
// window-size and framebuffer-size callbacks, as a desktop's GLFW does on a scaled
// display. The two sizes GLFW reports keep the units of the cursor positions it
// reports: Emscripten 3.1.6's GLFW gives cursor positions in backing-store pixels and
// one size for window and framebuffer; newer releases give cursor positions in CSS
// pixels and keep the framebuffer's size apart from the window's.
mergeInto(LibraryManager.library, {
  // Gives the canvas a backing store of width x height pixels behind its CSS size of
  // cssWidth x cssHeight and has GLFW report it; false while the program has no window.
  // The page calls it as Module.setBackingStore.
  setBackingStore__deps: ['$GLFW'],
  setBackingStore__postset: 'Module["setBackingStore"] = _setBackingStore;',
  setBackingStore: function(cssWidth, cssHeight, width, height) {
    if (!GLFW.active)
      return false;
    var canvas = Module['canvas'];
    if (canvas.width != width) canvas.width = width;
    if (canvas.height != height) canvas.height = height;
    if (GLFW.active.framebufferWidth !== undefined)
      GLFW.onCanvasResize(cssWidth, cssHeight, width, height);
    else
      GLFW.onCanvasResize(width, height);
    return true;
  },
});
