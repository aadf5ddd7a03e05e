// The browser budgets for scripts/bench.sh: page load to the first lobby frame from
// 127.0.0.1, bytes on the wire (and what gzip would make of them), and the frame time
// of a match at 1280x720, in headless Chromium on SwiftShader.
// Usage: node tests/web/bench.mjs [--build build/web] [--reps N]
// Prints "name value" lines: load_ms, wire_bytes, raw_bytes, gzip_bytes (all to the first
// frame), later_raw_bytes, later_gzip_bytes (the other scripts' fonts, fetched after it),
// frame_ms, frame_what.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

import { launchBrowser, loadPuppeteer, option, sleep, startServer } from "./harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const build = path.resolve(option("--build", path.join(root, "build", "web")));
const reps = Number(option("--reps", "5"));
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// What the first frame waits for, and what the page fetches after it.
const sizes = (files) => {
  let raw = 0, gzip = 0;
  for (const f of files) {
    const bytes = readFileSync(path.join(build, f));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, gzip };
};
const { raw, gzip } = sizes(["index.html", "catarena.js", "catarena.wasm", "catarena.data"]);
const later = sizes(["catarena-scripts.json", "catarena-scripts.data"]);

const server = await startServer(root, build);
const browser = await launchBrowser(loadPuppeteer());
try {
  const loads = [], wires = [];
  for (let i = 0; i < reps; i++) {
    const context = await browser.createBrowserContext(); // a fresh profile: nothing cached
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    let wire = 0;
    cdp.on("Network.loadingFinished", (e) => { wire += e.encodedDataLength; });
    const start = Date.now();
    await page.goto(`${server.url}index.html?seed=1`);
    await page.waitForFunction(() => document.getElementById("loading").classList.contains("hidden"),
      { polling: "mutation", timeout: 120000 });
    loads.push(Date.now() - start);
    wires.push(wire);
    await context.close();
  }
  console.log(`load_ms ${median(loads).toFixed(0)}`);
  console.log(`wire_bytes ${median(wires)}`);
  console.log(`raw_bytes ${raw}`);
  console.log(`gzip_bytes ${gzip}`);
  console.log(`later_raw_bytes ${later.raw}`);
  console.log(`later_gzip_bytes ${later.gzip}`);

  // Frame time: a match played by the autopilot when the page has it, else the
  // lobby's attract fight (bots only, the same arena and renderer).
  const frames = [];
  let what = "lobby attract fight";
  for (let i = 0; i < Math.max(1, Math.min(reps, 3)); i++) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(`${server.url}index.html?seed=5&autopilot=1&test=1`);
    await page.waitForFunction(() => document.getElementById("loading").classList.contains("hidden"),
      { polling: 100, timeout: 120000 });
    const hook = await page.waitForFunction(() => !!window.catarenaTest, { timeout: 10000 }).then(() => true, () => false);
    if (hook) {
      const playing = await page.waitForFunction(() => window.catarenaTest.state().scene === "playing",
        { polling: 200, timeout: 60000 }).then(() => true, () => false);
      if (playing) what = "match (autopilot)";
    }
    await sleep(1000);
    frames.push(await page.evaluate(() => new Promise((done) => {
      const t = [];
      const tick = (now) => {
        t.push(now);
        if (t.length < 121) requestAnimationFrame(tick);
        else {
          const d = t.slice(1).map((v, k) => v - t[k]).sort((a, b) => a - b);
          done(d[d.length >> 1]);
        }
      };
      requestAnimationFrame(tick);
    })));
    await page.close();
  }
  console.log(`frame_ms ${median(frames).toFixed(2)}`);
  console.log(`frame_what ${what}`);
} finally {
  await browser.close().catch(() => {});
  await server.stop();
}
