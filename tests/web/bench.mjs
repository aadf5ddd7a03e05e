// The browser budgets for scripts/bench.sh, in headless Chromium on SwiftShader, with the
// page served by scripts/serve-web.py from 127.0.0.1 (its pre-compressed files):
// - the first visit: time to the first lobby frame and the bytes transferred before it
//   (a fresh profile, nothing cached), unthrottled and on slow 4G (1.6 Mbit/s down,
//   150 ms latency, the CPU 4 times slower, through the DevTools protocol), and how long
//   after that first frame a tap on PLAY takes to answer;
// - a second visit with the network off (the service worker's copy);
// - Lighthouse 12 (mobile preset) on the served page;
// - the frame time of a match at 1280x720.
// Usage: node tests/web/bench.mjs [--build build/web] [--reps N] [--no-lighthouse]
// Prints "name value" lines: load_ms, wire_bytes, raw_bytes, brotli_bytes (the first
// frame's files), later_raw_bytes, later_brotli_bytes (the other scripts' fonts, fetched
// when a name needs them), slow4g_ms, slow4g_wire_bytes, play_answer_ms, offline_ms,
// lighthouse_performance, lighthouse_accessibility, lighthouse_best_practices,
// lighthouse_seo (or lighthouse_failed REASON), frame_ms, frame_what.
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { findChromium, launchBrowser, loadPuppeteer, option, siteOf, sleep, startServer } from "./harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const build = path.resolve(option("--build", path.join(root, "build", "web")));
const site = siteOf(build);
const reps = Number(option("--reps", "5"));
const lighthouse = !process.argv.includes("--no-lighthouse");
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// What the first frame waits for, and what the page fetches only when a name needs it.
const sizes = (files) => {
  let raw = 0, brotli = 0;
  for (const f of files) {
    const file = path.join(site, f);
    raw += readFileSync(file).length;
    brotli += existsSync(file + ".br") ? readFileSync(file + ".br").length : readFileSync(file).length;
  }
  return { raw, brotli };
};
const first = sizes(["index.html", "catarena.js", "catarena.wasm", "catarena.data"]);
const later = sizes(readdirSync(path.join(site, "fonts")).filter((f) => f.endsWith(".ttf")).map((f) => `fonts/${f}`));

const slow4g = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const firstFrameShown = () => document.getElementById("loading")?.classList.contains("hidden");

// One first visit in a fresh profile: ms to the first lobby frame, bytes on the wire
// before it, and (with `play`) ms from that frame until a tap on PLAY leaves the lobby.
async function firstVisit(browser, url, { network, cpu = 1, play = false } = {}) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 915, height: 412, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true });
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    if (network) await cdp.send("Network.emulateNetworkConditions", network);
    if (cpu > 1) await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpu });
    let wire = 0, atFirstFrame = -1, shownAt = 0;
    cdp.on("Network.loadingFinished", (e) => { wire += e.encodedDataLength; });
    await page.exposeFunction("catarenaBenchFirstFrame", () => { if (atFirstFrame < 0) { atFirstFrame = wire; shownAt = Date.now(); } });
    await page.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        if (document.getElementById("loading")?.classList.contains("hidden")) window.catarenaBenchFirstFrame();
      }).observe(document, { attributes: true, subtree: true, attributeFilter: ["class"] });
    });
    const start = Date.now();
    await page.goto(url, { timeout: 180000 });
    await page.waitForFunction(firstFrameShown, { polling: "mutation", timeout: 180000 });
    while (atFirstFrame < 0) await sleep(10);
    const out = { ms: shownAt - start, wire: atFirstFrame };
    if (play) {
      // A finger taps PLAY where it is drawn as soon as it is there, again every half
      // second until the lobby answers (the guide opens).
      await page.waitForFunction(() => window.catarenaTest && typeof window.catarenaTest.buttons === "function",
        { polling: 50, timeout: 60000 });
      const deadline = Date.now() + 60000;
      let lastTap = 0;
      while (Date.now() < deadline) {
        const s = await page.evaluate(() => window.catarenaTest.state());
        if (s.scene !== "lobby") { out.playMs = Date.now() - shownAt; break; }
        if (Date.now() - lastTap >= 500) {
          const b = (await page.evaluate(() => window.catarenaTest.buttons())).find((x) => x.name === "BtnStart");
          if (b) { await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2); lastTap = Date.now(); }
        }
        await sleep(20);
      }
    }
    return out;
  } finally {
    await context.close();
  }
}

// A second visit with the network off, after a first one that let the service worker
// cache the page: ms to the first lobby frame, and the requests that missed the cache.
async function offlineVisit(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const one = await context.newPage();
    await one.goto(url);
    await one.waitForFunction(firstFrameShown, { polling: 100, timeout: 120000 });
    await one.waitForFunction(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.active && r.active.state === "activated");
    }, { polling: 100, timeout: 120000 });
    await one.close();
    const page = await context.newPage();
    await page.setOfflineMode(true);
    let missed = 0;
    page.on("response", (r) => { if (!r.fromServiceWorker()) missed++; });
    page.on("requestfailed", () => { missed++; });
    const start = Date.now();
    await page.goto(url);
    await page.waitForFunction(firstFrameShown, { polling: "mutation", timeout: 120000 });
    return { ms: Date.now() - start, missed };
  } finally {
    await context.close();
  }
}

// Lighthouse 12.2.3 (Lighthouse 13 wants a newer node), installed once into the user's
// cache; its default is the mobile preset (a phone's screen, slow 4G and a 4x slower CPU,
// simulated). Resolves with the four category scores (0-100), or a reason.
function runLighthouse(url) {
  const dir = path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), ".cache"), "catarena", "lighthouse");
  const cli = path.join(dir, "node_modules", "lighthouse", "cli", "index.js");
  if (!existsSync(cli)) {
    const r = spawnSync("npm", ["install", "--prefix", dir, "--no-audit", "--no-fund", "--save-exact", "lighthouse@12.2.3"],
      { stdio: ["ignore", "ignore", "inherit"] });
    if (r.status !== 0 || !existsSync(cli)) return { failed: "npm install lighthouse@12.2.3 failed" };
  }
  const flags = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  if (typeof process.getuid === "function" && process.getuid() === 0) flags.push("--no-sandbox");
  const r = spawnSync("node", [cli, url, "--quiet", "--output=json", "--output-path=stdout",
    "--only-categories=performance,accessibility,best-practices,seo", `--chrome-flags=${flags.join(" ")}`],
  { encoding: "utf8", maxBuffer: 256 << 20, env: { ...process.env, CHROME_PATH: findChromium() }, timeout: 600000 });
  if (r.status !== 0) return { failed: `lighthouse exited with ${r.status}: ${(r.stderr || "").trim().split("\n").pop()}` };
  const report = JSON.parse(r.stdout);
  const score = (id) => Math.round(100 * (report.categories[id]?.score ?? 0));
  const missed = [];
  for (const [id, category] of Object.entries(report.categories)) {
    for (const ref of category.auditRefs) {
      const audit = report.audits[ref.id];
      if (ref.weight > 0 && audit && audit.score !== null && audit.score < 1) missed.push(`${id}:${ref.id}`);
    }
  }
  return { performance: score("performance"), accessibility: score("accessibility"),
    best_practices: score("best-practices"), seo: score("seo"), missed };
}

const server = await startServer(root, site);
const browser = await launchBrowser(loadPuppeteer());
try {
  const page = `${server.url}index.html?seed=1`;
  const loads = [], wires = [];
  for (let i = 0; i < reps; i++) {
    const v = await firstVisit(browser, page);
    loads.push(v.ms);
    wires.push(v.wire);
  }
  console.log(`load_ms ${median(loads).toFixed(0)}`);
  console.log(`wire_bytes ${median(wires)}`);
  console.log(`raw_bytes ${first.raw}`);
  console.log(`brotli_bytes ${first.brotli}`);
  console.log(`later_raw_bytes ${later.raw}`);
  console.log(`later_brotli_bytes ${later.brotli}`);

  // Each slow visit takes some ten seconds: fewer of them.
  const slow = [], slowWire = [], plays = [];
  for (let i = 0; i < Math.max(1, Math.min(reps, 3)); i++) {
    const v = await firstVisit(browser, `${server.url}index.html?seed=1&test=1`, { network: slow4g, cpu: 4, play: true });
    slow.push(v.ms);
    slowWire.push(v.wire);
    if (v.playMs !== undefined) plays.push(v.playMs);
  }
  console.log(`slow4g_ms ${median(slow).toFixed(0)}`);
  console.log(`slow4g_wire_bytes ${median(slowWire)}`);
  console.log(`play_answer_ms ${plays.length === slow.length ? median(plays).toFixed(0) : "n/a"}`);

  const offline = [];
  let missed = 0;
  for (let i = 0; i < Math.max(1, Math.min(reps, 3)); i++) {
    const v = await offlineVisit(browser, page);
    offline.push(v.ms);
    missed += v.missed;
  }
  console.log(`offline_ms ${missed ? "n/a" : median(offline).toFixed(0)}`);
  if (missed) console.log(`offline_missed ${missed}`);

  if (lighthouse) {
    const runs = [];
    for (let i = 0; i < Math.max(1, Math.min(reps, 3)); i++) {
      const r = runLighthouse(page);
      if (r.failed) { console.log(`lighthouse_failed ${r.failed}`); break; }
      runs.push(r);
    }
    if (runs.length) {
      for (const key of ["performance", "accessibility", "best_practices", "seo"])
        console.log(`lighthouse_${key} ${median(runs.map((r) => r[key]))}`);
      const missedAudits = [...new Set(runs.flatMap((r) => r.missed))];
      if (missedAudits.length) console.log(`lighthouse_missed ${missedAudits.join(",")}`);
    }
  }

  // Frame time: a match played by the autopilot when the page has it, else the
  // lobby's attract fight (bots only, the same arena and renderer).
  const frames = [];
  let what = "lobby attract fight";
  for (let i = 0; i < Math.max(1, Math.min(reps, 3)); i++) {
    const p = await browser.newPage();
    await p.setBypassServiceWorker(true);
    await p.setViewport({ width: 1280, height: 720 });
    await p.goto(`${server.url}index.html?seed=5&autopilot=1&test=1`);
    await p.waitForFunction(firstFrameShown, { polling: 100, timeout: 120000 });
    const hook = await p.waitForFunction(() => !!window.catarenaTest, { timeout: 10000 }).then(() => true, () => false);
    if (hook) {
      const playing = await p.waitForFunction(() => window.catarenaTest.state().scene === "playing",
        { polling: 200, timeout: 60000 }).then(() => true, () => false);
      if (playing) what = "match (autopilot)";
    }
    await sleep(1000);
    frames.push(await p.evaluate(() => new Promise((done) => {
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
    await p.close();
  }
  console.log(`frame_ms ${median(frames).toFixed(2)}`);
  console.log(`frame_what ${what}`);
} finally {
  await browser.close().catch(() => {});
  await server.stop();
}
