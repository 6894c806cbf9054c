// For the Closure compiler, linking the bare loop: raylib's clipboard reader, which the bare loop
// never calls, names emscripten's Asyncify runtime, which a page built without ASYNCIFY lacks.
var Asyncify;
