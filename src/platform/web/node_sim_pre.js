// The node simulator's V8 settings, made before its wasm is compiled. V8 first runs
// each function as baseline code and optimises it once it has run about a tiering
// budget's worth of its bytes; its default suits a page, where most code runs often.
// A simulation's setup (the scenes, the art, the navigation builds) is large and runs
// a few times a match, and optimising it cost more than half of a short run on one
// core. Ten times the default still optimises the frame's code within the first
// match, and leaves the one-off code as it is.
if (typeof process === 'object' && typeof require === 'function' && !process.env.CATARENA_V8_DEFAULTS) {
  try {
    require('v8').setFlagsFromString('--wasm-tiering-budget=18000000');
  } catch (e) {
    // an engine without the flag keeps its own tiering
  }
}
