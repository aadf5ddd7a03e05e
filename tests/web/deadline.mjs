// The runner itself: a test stuck in a wait fails at its deadline with what it was waiting
// for, what it held is closed, and the suite goes on (tests/web/fixtures/stuck_tests.mjs,
// run by a runner of their own).
import { spawn } from "node:child_process";
import path from "node:path";

import { check, within } from "./harness.mjs";

// Runs run.mjs on `suite`; resolves with { status, out } once it exits.
function runSuite(ctx, suite) {
  const child = spawn(process.execPath, [path.join(ctx.root, "tests", "web", "run.mjs"), "--build", ctx.build,
    "--suite", suite, "--shots", ctx.shots], { stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  child.stdout.on("data", (c) => { out += c; });
  child.stderr.on("data", (c) => { out += c; });
  const exited = new Promise((resolve) => child.on("exit", (status) => resolve({ status, out })));
  return within("the runner of the stuck tests to finish", 180000, exited).catch((error) => {
    child.kill("SIGKILL");
    throw new Error(`${error.message}; it printed: ${out}`);
  });
}

export const tests = [
  {
    name: "runner.a_stuck_test_fails_at_its_deadline_saying_what_it_waited_for",
    async run(ctx) {
      const { status, out } = await runSuite(ctx, path.join(ctx.root, "tests", "web", "fixtures", "stuck_tests.mjs"));
      const line = (name) => out.split("\n").find((l) => l.includes(name)) || "";
      const expect = [
        ["stuck.in_a_labelled_wait", /^FAIL .*deadline of 4 s passed while waiting for a promise of the page that never settles \(for \d+ s\)/],
        ["stuck.outside_any_labelled_wait",
          /^FAIL .*deadline of 4 s passed while running outside any labelled wait \(the last one: a look that answers at once\)/],
        ["stuck.polling_a_condition_that_never_holds", /^FAIL .*deadline of 4 s passed while waiting for a condition that never holds/],
        ["stuck.the_next_test_finds_nothing_left", /^PASS /],
      ];
      for (const [name, want] of expect) check(want.test(line(name)), `${name}: "${line(name)}"\n${out}`);
      check(/^1 passed, 3 failed in \d+ s$/m.test(out) && status === 1, `the runner ended with ${status}:\n${out}`);
      // The browser answered every clean-up: it is kept (later tests read what earlier ones stored in it).
      check(!/starting a new one/.test(out), `the runner replaced a browser that answered:\n${out}`);
      ctx.note(out.split("\n").filter((l) => /^(PASS|FAIL)/.test(l)).map((l) => /\(([\d.]+ s)\)/.exec(l)?.[1]).join(", "));
    },
  },
];
