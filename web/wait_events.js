// glfwWaitEventsTimeout as a real timed wait. Emscripten's own returns at once, so the
// program's blocking main loop would never give the browser its thread back. Under
// ASYNCIFY the wait suspends the program, lets the browser present the frame and run
// the input callbacks, and resumes the program after the timeout. Once the browser has
// taken the WebGL context away, the program is not resumed: every call it makes would
// fail, and it has no way to build its buffers and shaders again.
mergeInto(LibraryManager.library, {
  // Whether the end of main is awaited already.
  $WaitEvents: {awaitingMainEnd: false},

  // 'exit' is the C library's exit, _exit here: Emscripten's own JavaScript function of
  // that name is gone from newer releases (Debian 13's), and _exit serves every one.
  glfwWaitEventsTimeout__deps: ['$Asyncify', '$WaitEvents', '$GL', '$safeSetTimeout', '$callUserCallback',
                                '$runtimeKeepalivePush', '$runtimeKeepalivePop', 'exit'],
  glfwWaitEventsTimeout__sig: 'vd',
  glfwWaitEventsTimeout: function(timeout) {
    // Once main has been suspended, its return comes back to no caller; Asyncify hands
    // its value to this promise instead, and the program exits with it, as it would
    // from main: at-exit handlers, flushed output and Module.onExit.
    if (!WaitEvents.awaitingMainEnd) {
      WaitEvents.awaitingMainEnd = true;
      runtimeKeepalivePush();
      Asyncify.whenDone().then(function(exitCode) {
        runtimeKeepalivePop();
        callUserCallback(function() { _exit(exitCode); });
      });
    }
    Asyncify.handleSleep(function(wakeUp) {
      safeSetTimeout(function() {
        if (!GLctx || !GLctx.isContextLost())
          wakeUp();
      }, Math.max(0, timeout) * 1000);
    });
  },
});
