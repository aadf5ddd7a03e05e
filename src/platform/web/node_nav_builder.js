// The node simulator's side of its navigation builder thread (NodeNavBuilder.cpp): the
// thread is this same program started again in a worker, without its main
// (node_nav_builder_pre.js). Jobs go out on a message port; the thread answers on it and
// counts the finished tickets in a shared word, so the main thread can wait for one
// without running node's event loop (the simulation never gives it back).
mergeInto(LibraryManager.library, {
  $catarenaNav: null,

  catarena_nav_start__deps: ['$catarenaNav'],
  catarena_nav_start: function () {
    if (typeof process !== 'object' || typeof require !== 'function') return 0;
    if (process.env.CATARENA_NAV_IN_PLACE === '1') return 0; // tests compare the two ways
    try {
      // On one core a second thread only adds its own start (a node environment, this
      // program compiled again) to the simulation's time: the builds go in place.
      var os = require('os');
      if ((os.availableParallelism ? os.availableParallelism() : os.cpus().length) < 2) return -1;
      var threads = require('worker_threads');
      var channel = new threads.MessageChannel();
      // [0] the last finished ticket, [1] 1 once the thread takes jobs.
      var done = new Int32Array(new SharedArrayBuffer(8));
      var worker = new threads.Worker(__filename, {
        argv: [],
        workerData: { catarenaNavBuilder: true, port: channel.port2, done: done },
        transferList: [channel.port2],
      });
      worker.unref(); // the simulation's end ends the process, builder or not
      catarenaNav = { threads: threads, port: channel.port1, done: done, results: new Map(), next: 1, broken: false };
      return 1;
    } catch (e) {
      return 0;
    }
  },

  catarena_nav_submit__deps: ['$catarenaNav'],
  // 0 (the caller builds in place) while the thread is still starting: a build waits
  // for no start, and each lands on its swap frame wherever it was made.
  catarena_nav_submit: function (settings, settingsCount, verts, vertCount, tris, triCount) {
    if (!catarenaNav || catarenaNav.broken || Atomics.load(catarenaNav.done, 1) === 0) return 0;
    var ticket = catarenaNav.next++;
    catarenaNav.port.postMessage({
      ticket: ticket,
      settings: HEAPF32.slice(settings >> 2, (settings >> 2) + settingsCount),
      verts: HEAPF32.slice(verts >> 2, (verts >> 2) + vertCount),
      tris: HEAP32.slice(tris >> 2, (tris >> 2) + triCount),
    });
    return ticket;
  },

  $catarenaNavDrain__deps: ['$catarenaNav'],
  $catarenaNavDrain: function () {
    var m;
    while ((m = catarenaNav.threads.receiveMessageOnPort(catarenaNav.port))) {
      catarenaNav.results.set(m.message.ticket, m.message);
    }
  },

  catarena_nav_ready__deps: ['$catarenaNav', '$catarenaNavDrain'],
  catarena_nav_ready: function (ticket) {
    if (Atomics.load(catarenaNav.done, 0) < ticket) return 0;
    catarenaNavDrain();
    return catarenaNav.results.has(ticket) ? 1 : 0;
  },

  // Waits for the ticket's build: its size, kept for catarena_nav_copy, or -1 when the
  // thread failed it or has given no sign of life for half a minute (it is then dropped).
  catarena_nav_take__deps: ['$catarenaNav', '$catarenaNavDrain'],
  catarena_nav_take: function (ticket, msOut) {
    var quiet = 0;
    for (;;) {
      catarenaNavDrain();
      if (catarenaNav.results.has(ticket)) break;
      var finished = Atomics.load(catarenaNav.done, 0);
      if (finished >= ticket) continue; // posted: its message is on the way
      if (Atomics.wait(catarenaNav.done, 0, finished, 1000) === 'timed-out' && ++quiet >= 30) {
        catarenaNav.broken = true;
        return -1;
      }
    }
    var result = catarenaNav.results.get(ticket);
    catarenaNav.results.delete(ticket);
    if (!result.data) return -1;
    HEAPF64[msOut >> 3] = result.ms;
    catarenaNav.taken = result.data;
    return result.data.length;
  },

  catarena_nav_copy__deps: ['$catarenaNav'],
  catarena_nav_copy: function (out) {
    HEAPU8.set(catarenaNav.taken, out);
    catarenaNav.taken = null;
  },
});
