// The node simulator's navigation builder thread (node_nav_builder.js starts it): this
// same program in a worker, without its main, building each snapshot it is sent into
// Detour's tile data and answering with it.
if (typeof process === 'object' && typeof require === 'function') {
  var catarenaThreads = require('worker_threads');
  if (!catarenaThreads.isMainThread && catarenaThreads.workerData && catarenaThreads.workerData.catarenaNavBuilder) {
    Module['noInitialRun'] = true;
    Module['onRuntimeInitialized'] = function () {
      var port = catarenaThreads.workerData.port;
      var done = catarenaThreads.workerData.done;
      port.on('message', function (job) {
        var data = null;
        var ms = 0;
        try {
          var start = performance.now();
          // Each call may grow the memory: the views are read after it.
          var settings = _catarena_nav_settings() >> 2;
          HEAPF32.set(job.settings, settings);
          var verts = _catarena_nav_verts(job.verts.length) >> 2;
          HEAPF32.set(job.verts, verts);
          var tris = _catarena_nav_tris(job.tris.length) >> 2;
          HEAP32.set(job.tris, tris);
          var size = _catarena_nav_build();
          var at = _catarena_nav_data();
          data = HEAPU8.slice(at, at + size);
          ms = performance.now() - start;
        } catch (e) {
          data = null; // the main thread builds this one itself
        }
        port.postMessage({ ticket: job.ticket, data: data, ms: ms }, data ? [data.buffer] : []);
        Atomics.store(done, 0, job.ticket);
        Atomics.notify(done, 0);
      });
      Atomics.store(done, 1, 1); // taking jobs from here on
    };
  }
}
