// Given to every program of the web build (--pre-js): under node the program sees the
// environment it was started with (HOME, the tests' folders), as a desktop program does.
if (typeof process === 'object' && process.env) {
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    for (var name in process.env) ENV[name] = process.env[name];
  });
}
