// The worker's side of the engine's two imports: the worker sets
// Module.readSlice and Module.sink before it calls into the engine.
mergeInto(LibraryManager.library, {
  wmd_js_read: function (offset, ptr, n) {
    return Module['readSlice'](offset, ptr, n);
  },
  wmd_js_sink: function (ptr, n) {
    Module['sink'](ptr, n);
  },
});
