// The worker's side of the engine's two imports: the worker sets
// Module.readSlice, Module.sink and Module.range before it calls into the engine.
mergeInto(LibraryManager.library, {
  wmd_js_read: function (offset, ptr, n) {
    return Module['readSlice'](offset, ptr, n);
  },
  wmd_js_sink: function (ptr, n) {
    Module['sink'](ptr, n);
  },
  wmd_js_range: function (offset, n) {
    Module['range'](offset, n >>> 0);
  },
});
