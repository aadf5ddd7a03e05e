// The phone's frame for scripts/bench.sh: the page on an emulated phone held sideways
// (915x412 CSS pixels at device scale 2.625, touch), the median interval between the frames
// of the lobby's attract fight, and the pixels of the canvas's drawing buffer.
// Usage: node tests/web/bench_phone.mjs [--build build/web] [--reps N]
// Prints "name value" lines: phone_frame_ms (median of the runs' medians), phone_frame_runs
// (each run's median), phone_buffer (width x height), phone_buffer_pixels.
import path from "node:path";
import { fileURLToPath } from "node:url";

import { launchBrowser, loadPuppeteer, option, siteOf, startServer } from "./harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const build = path.resolve(option("--build", path.join(root, "build", "web")));
const reps = Number(option("--reps", "3"));
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const server = await startServer(root, siteOf(build));
const browser = await launchBrowser(loadPuppeteer());
try {
  const runs = [];
  let buffer = { width: 0, height: 0 };
  for (let i = 0; i < reps; i++) {
    const page = await browser.newPage();
    await page.emulate({
      viewport: { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true },
      userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36",
    });
    await page.goto(`${server.url}index.html?seed=1`);
    await page.waitForFunction(() => document.getElementById("loading").classList.contains("hidden"),
      { polling: 100, timeout: 120000 });
    buffer = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return { width: c.width, height: c.height };
    });
    // 20 frames to settle, then the median of the next 60 intervals.
    runs.push(await page.evaluate(() => new Promise((done) => {
      const t = [];
      const tick = (now) => {
        t.push(now);
        if (t.length < 81) requestAnimationFrame(tick);
        else {
          const d = t.slice(21).map((v, k) => v - t[20 + k]).sort((a, b) => a - b);
          done(d[d.length >> 1]);
        }
      };
      requestAnimationFrame(tick);
    })));
    await page.close();
  }
  console.log(`phone_frame_ms ${median(runs).toFixed(1)}`);
  console.log(`phone_frame_runs ${runs.map((r) => r.toFixed(1)).join(" ")}`);
  console.log(`phone_buffer ${buffer.width}x${buffer.height}`);
  console.log(`phone_buffer_pixels ${buffer.width * buffer.height}`);
} finally {
  await browser.close().catch(() => {});
  await server.stop();
}
