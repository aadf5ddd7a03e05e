// The browser build's tests: the page in headless Chromium (SwiftShader WebGL 2), served
// from 127.0.0.1 by scripts/serve-web.py, driven through touches, page parameters and the
// read-only test hook window.catarenaTest (page parameter test=1).
//
// Usage: node tests/web/run.mjs [--build build/web] [--only NAME] [--shots DIR] [--deadline-scale X]
//        [--suite FILE] (that module's tests in place of the suite's)
// One line per test (PASS, or FAIL with the reason) with its time, then "N passed, N failed"
// and the suite's time.
//
// Every test has a deadline: `deadlineMs` in the test, else kDefaultDeadlineMs (a few times
// what the longest ordinary test takes on two busy cores), times --deadline-scale. A test
// past it fails with what it was waiting for (the harness's labelled waits), its tabs,
// browser contexts and servers are closed, and the suite goes on with the next test; a
// browser that does not close them in time is replaced.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import {
  abandonTest, closeOpenPages, describeWaits, launchBrowser, liveServers, loadPuppeteer, newTestScope, option, siteOf,
  startServer, testScope, within,
} from "./harness.mjs";
// Each module exports `tests`, an array of { name, run(ctx), deadlineMs? }; they run in this order.
const suites = [
  "./tests.mjs",
  "./vibration.mjs",
  "./saved_game.mjs",
  "./shop.mjs",
  "./page.mjs",
  "./input.mjs",
  "./screen.mjs",
  "./site.mjs",
  "./stages.mjs",
  "./hits.mjs",
  "./start.mjs",
  "./start_steps.mjs",
  "./deadline.mjs",
];
const kDefaultDeadlineMs = 240000;
// After the deadline: how long the test's own clean-up (its finally blocks) may take before
// and after the runner's, and each step of the runner's.
const kFirstSettleMs = 2000;
const kSettleMs = 20000;
const kCleanupMs = 20000;
const settled = (run, ms) => {
  let timer;
  return Promise.race([run, new Promise((r) => { timer = setTimeout(r, ms); })]).finally(() => clearTimeout(timer));
};

const tests = [];
const suiteFile = option("--suite", "");
for (const suite of suiteFile ? [path.resolve(suiteFile)] : suites) tests.push(...(await import(suite)).tests);

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const build = path.resolve(option("--build", path.join(root, "build", "web")));
const only = option("--only", "");
const shots = path.resolve(option("--shots", path.join(root, "docs", "screenshots")));
const deadlineScale = Number(option("--deadline-scale", "1"));
if (!(deadlineScale > 0)) throw new Error(`--deadline-scale ${option("--deadline-scale", "")} is not a positive number`);

const puppeteer = loadPuppeteer();
const server = await startServer(root, siteOf(build));
const ctx = { url: server.url, build, root, shots, browser: await launchBrowser(puppeteer), shared: {} };

// Closes what a test left open: its tabs, the browser contexts and default-context tabs it
// made, the servers it started. False when the browser did not do it in time.
async function cleanUp(before, test) {
  try {
    await closeOpenPages();
    const contexts = ctx.browser.browserContexts().filter((c) => !before.contexts.has(c));
    // One the test is closing itself by now may answer that it is gone: that is closed too.
    // Only a browser that does not answer in time needs replacing.
    await within("the test's browser contexts to close", kCleanupMs,
      Promise.all(contexts.map((c) => c.close().catch(() => {}))));
    const pages = (await within("the browser's list of tabs", kCleanupMs, ctx.browser.pages())).filter(
      (p) => !before.pages.has(p));
    await within("the test's other tabs to close", kCleanupMs, Promise.all(pages.map((p) => p.close().catch(() => {}))));
    return true;
  } catch (error) {
    console.log(`      the browser did not close the test's tabs: ${error.message}; starting a new one`);
    return false;
  } finally {
    for (const s of [...liveServers]) if (s.test === test) await s.stop();
  }
}

async function replaceBrowser() {
  const old = ctx.browser;
  await within("the old browser to close", kCleanupMs, old.close()).catch(() => old.process()?.kill("SIGKILL"));
  ctx.browser = await launchBrowser(puppeteer);
}

let passed = 0, failed = 0;
const suiteStart = Date.now();
try {
  for (const t of tests) {
    if (only && !t.name.includes(only)) continue;
    const start = Date.now();
    const notes = [];
    const test = newTestScope(t.name);
    const deadlineMs = (t.deadlineMs || kDefaultDeadlineMs) * deadlineScale;
    const before = { contexts: new Set(ctx.browser.browserContexts()), pages: new Set(await ctx.browser.pages()) };
    const run = testScope.run(test, () => t.run({ ...ctx, note: (text) => notes.push(text) }))
      .then(() => null, (error) => error || new Error("failed with no reason"));
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(() => resolve("late"), deadlineMs); });
    let outcome = await Promise.race([run, late]);
    clearTimeout(timer);
    if (outcome === "late") {
      const waits = describeWaits(test);
      const why = `the test's deadline of ${(deadlineMs / 1000).toFixed(0)} s passed while ` +
        (waits.length ? `waiting for ${waits.join(", within it ")}`
          : `running outside any labelled wait${test.lastWait ? ` (the last one: ${test.lastWait})` : ""}`);
      abandonTest(test, why);
      outcome = new Error(why);
      // Its waits fail now, so its own clean-up (finally) runs; a DevTools call outside them
      // ends when the runner closes its tabs.
      await settled(run, kFirstSettleMs);
    }
    const seconds = ((Date.now() - start) / 1000).toFixed(1);
    if (!outcome) {
      passed++;
      console.log(`PASS  ${t.name} (${seconds} s)${notes.length ? ": " + notes.join("; ") : ""}`);
    } else {
      failed++;
      console.log(`FAIL  ${t.name} (${seconds} s): ${outcome.message}`);
      if (notes.length) console.log(`      ${notes.join("; ")}`);
    }
    const clean = await cleanUp(before, test);
    await settled(run, kSettleMs);
    if (!clean) await replaceBrowser();
  }
} finally {
  await within("the browser to close", kCleanupMs, ctx.browser.close()).catch(() => ctx.browser.process()?.kill("SIGKILL"));
  await server.stop();
}
console.log(`${passed} passed, ${failed} failed in ${((Date.now() - suiteStart) / 1000).toFixed(0)} s`);
if (process.env.CATARENA_WEB_RESULTS) {
  mkdirSync(path.dirname(process.env.CATARENA_WEB_RESULTS), { recursive: true });
  writeFileSync(process.env.CATARENA_WEB_RESULTS, JSON.stringify({ passed, failed }) + "\n");
}
process.exit(failed ? 1 : 0);
