// The worker's side of the engine's imports: the worker sets
// Module.readSlice, Module.sink and Module.range before it calls into the
// engine, and Module.inputSize and Module.readInput for the files a pack
// puts in.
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
  wmd_js_input_size: function (input) {
    return Module['inputSize'](input);
  },
  wmd_js_read_input: function (input, offset, ptr, n) {
    return Module['readInput'](input, offset, ptr, n);
  },
});
