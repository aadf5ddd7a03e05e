// The browser build's tests: the page in headless Chromium (SwiftShader WebGL 2), served
// from 127.0.0.1 by scripts/serve-web.py, driven through touches, page parameters and the
// read-only test hook window.catarenaTest (page parameter test=1).
//
// Usage: node tests/web/run.mjs [--build build/web] [--only NAME] [--shots DIR]
// One line per test (PASS, or FAIL with the reason), then "N passed, N failed".
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { closeOpenPages, launchBrowser, loadPuppeteer, option, siteOf, startServer } from "./harness.mjs";
// Each module exports `tests`, an array of { name, run(ctx) }; they run in this order.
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
];
const tests = [];
for (const suite of suites) tests.push(...(await import(suite)).tests);

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const build = path.resolve(option("--build", path.join(root, "build", "web")));
const only = option("--only", "");
const shots = path.resolve(option("--shots", path.join(root, "docs", "screenshots")));

const puppeteer = loadPuppeteer();
const server = await startServer(root, siteOf(build));
const browser = await launchBrowser(puppeteer);
const ctx = { url: server.url, build, root, shots, browser, shared: {} };
let passed = 0, failed = 0;
try {
  for (const t of tests) {
    if (only && !t.name.includes(only)) continue;
    const start = Date.now();
    const notes = [];
    try {
      await t.run({ ...ctx, note: (text) => notes.push(text) });
      passed++;
      console.log(`PASS  ${t.name} (${((Date.now() - start) / 1000).toFixed(1)} s)${notes.length ? ": " + notes.join("; ") : ""}`);
    } catch (error) {
      failed++;
      console.log(`FAIL  ${t.name} (${((Date.now() - start) / 1000).toFixed(1)} s): ${error.message}`);
      if (notes.length) console.log(`      ${notes.join("; ")}`);
    }
    await closeOpenPages();
  }
} finally {
  await browser.close().catch(() => {});
  await server.stop();
}
console.log(`${passed} passed, ${failed} failed`);
if (process.env.CATARENA_WEB_RESULTS) {
  mkdirSync(path.dirname(process.env.CATARENA_WEB_RESULTS), { recursive: true });
  writeFileSync(process.env.CATARENA_WEB_RESULTS, JSON.stringify({ passed, failed }) + "\n");
}
process.exit(failed ? 1 : 0);
