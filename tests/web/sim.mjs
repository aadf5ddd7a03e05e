// The node simulator (build/web/catarena-sim.js): seeded matches come out the same run
// after run, and the same whether the navigation meshes build on the worker thread or
// in place on the main thread (CATARENA_NAV_IN_PLACE=1, or a process on one core).
//
// Usage: node tests/web/sim.mjs [--build build/web]
// One line per test (PASS / FAIL), then "N passed, N failed".
import { spawnSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { option } from "./harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const build = path.resolve(option("--build", path.join(root, "build", "web")));
const sim = path.join(build, "catarena-sim.js");

// Plays three seeded matches; their result lines (hash included) and the log. With
// `core`, on that one core alone (taskset), as the benches run it.
function play(env = {}, core = null) {
  const args = [sim, "--matches", "3", "--seed", "5", "--log-level", "info"];
  const [command, argv] = core === null ? [process.execPath, args] : ["taskset", ["-c", String(core), process.execPath, ...args]];
  const r = spawnSync(command, argv, { encoding: "utf8", env: { ...process.env, ...env }, timeout: 120000 });
  if (r.status !== 0) throw new Error(`catarena-sim exited ${r.status}: ${(r.stderr || "").slice(-300)}`);
  const matches = r.stdout.split("\n").filter((line) => line.startsWith("match "));
  if (matches.length !== 3) throw new Error(`3 match lines expected, got ${matches.length}`);
  return { matches, log: r.stdout + r.stderr };
}

function sameLines(a, b, what) {
  for (let i = 0; i < a.length; i++)
    if (a[i] !== b[i]) throw new Error(`${what}: match ${i} differs:\n  ${a[i]}\n  ${b[i]}`);
}

const runs = {};
const threaded = () => (runs.threaded ??= play());
const tests = [
  {
    name: "sim.meshes_build_on_the_worker_thread",
    run: (note) => {
      const { log } = threaded();
      if (!log.includes("meshes build on a worker thread")) throw new Error("the simulator built in place");
      note("worker thread started");
    },
  },
  {
    name: "sim.same_seed_same_matches",
    run: (note) => {
      sameLines(threaded().matches, play().matches, "second run");
      note(threaded().matches.map((line) => line.replace(/.* hash /, "")).join(" "));
    },
  },
  {
    name: "sim.worker_thread_and_in_place_play_the_same_matches",
    run: (note) => {
      const inPlace = play({ CATARENA_NAV_IN_PLACE: "1" });
      if (!inPlace.log.includes("meshes build in place")) throw new Error("the in-place run used the thread");
      sameLines(threaded().matches, inPlace.matches, "in place");
      note("3 matches alike");
    },
  },
  {
    // A second thread only costs a single core its start: the builds go in place,
    // to the same matches.
    name: "sim.one_core_builds_in_place_and_plays_the_same_matches",
    run: (note) => {
      if (spawnSync("taskset", ["-c", "0", "true"]).status !== 0) {
        note("skipped: no taskset");
        return;
      }
      const pinned = play({}, 0);
      if (!pinned.log.includes("meshes build in place (one core")) throw new Error("a single core started the thread");
      sameLines(threaded().matches, pinned.matches, "one core");
      note("3 matches alike");
    },
  },
];

let passed = 0, failed = 0;
for (const t of tests) {
  const start = Date.now();
  const notes = [];
  try {
    t.run((text) => notes.push(text));
    passed++;
    console.log(`PASS  ${t.name} (${((Date.now() - start) / 1000).toFixed(1)} s)${notes.length ? ": " + notes.join("; ") : ""}`);
  } catch (error) {
    failed++;
    console.log(`FAIL  ${t.name} (${((Date.now() - start) / 1000).toFixed(1)} s): ${error.message}`);
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
