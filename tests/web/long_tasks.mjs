// The main thread's long tasks of a first visit, from a DevTools performance trace: each
// task over --min ms (default 20) from the navigation until the page has been quiet for
// 3 s after its first lobby frame, with when it began, how long it ran and what ran in it
// (the animation frame, script, timer or event it served). Lighthouse counts every task
// over 50 ms after the first paint on a phone it takes as --cpu times slower (4), so
// a task here of 50 / 4 ms or more costs blocking time there.
// Usage: node tests/web/long_tasks.mjs [--build build/web] [--reps N] [--min MS] [--cpu RATE]
// Prints a table a visit, then "long_tasks_total_ms" (the sum of what each visit's tasks
// would block at the CPU rate given, median over the visits).
import path from "node:path";
import { fileURLToPath } from "node:url";

import { launchBrowser, loadPuppeteer, option, siteOf, sleep, startServer } from "./harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const build = path.resolve(option("--build", path.join(root, "build", "web")));
const reps = Number(option("--reps", "3"));
const minMs = Number(option("--min", "20"));
const slowdown = Number(option("--cpu", "4"));
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// What a task served, from the events inside it.
function labelOf(children) {
  const parts = [];
  for (const e of children) {
    const d = (e.args && e.args.data) || {};
    if (e.name === "FireAnimationFrame") parts.push("animation frame");
    else if (e.name === "EvaluateScript") parts.push(`script ${path.basename(d.url || "") || "inline"}`);
    else if (e.name === "TimerFire") parts.push("timer");
    else if (e.name === "EventDispatch") parts.push(`event ${d.type}`);
    else if (e.name === "FunctionCall" && d.functionName) parts.push(`call ${d.functionName}`);
    else if (e.name === "ParseHTML") parts.push("parse html");
    else if (e.name === "v8.wasm.compiledModule" || e.name === "v8.wasm.streamFromResponseCallback") parts.push("wasm");
    else if (e.name === "XHRReadyStateChange" || e.name === "XHRLoad") parts.push("xhr");
    else if (e.name === "RunMicrotasks") parts.push("microtasks");
  }
  if (parts.length) return [...new Set(parts)].slice(0, 4).join(", ");
  // Else the browser's own work: its longest events by name.
  const byName = new Map();
  for (const e of children) byName.set(e.name, (byName.get(e.name) || 0) + (e.dur || 0));
  const top = [...byName].sort((a, b) => b[1] - a[1]).slice(0, 3);
  return top.map(([n, d]) => `${n} ${(d / 1000).toFixed(0)}`).join(", ") || "(browser)";
}

async function visit(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 915, height: 412, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true });
    await page.tracing.start({ categories: (process.env.LT_CATS || "devtools.timeline,disabled-by-default-devtools.timeline,toplevel,v8,blink.user_timing").split(",") });
    await page.goto(url, { timeout: 180000 });
    await page.waitForFunction(() => document.getElementById("loading")?.classList.contains("hidden"),
      { polling: 50, timeout: 180000 });
    await sleep(3000); // after the first frame: what follows it in the start (later art from 3 s)
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8"));
    const events = trace.traceEvents || trace;
    // The page's main thread: the renderer whose thread is named CrRendererMain and ran the navigation.
    const mains = new Set(events.filter((e) => e.name === "thread_name" && e.args.name === "CrRendererMain").map((e) => `${e.pid}:${e.tid}`));
    const nav = events.find((e) => e.name === "navigationStart" && mains.has(`${e.pid}:${e.tid}`)) ||
      events.find((e) => e.name === "TracingStartedInBrowser");
    const mainKey = nav ? `${nav.pid}:${nav.tid}` : [...mains][0];
    const onMain = events.filter((e) => `${e.pid}:${e.tid}` === mainKey && e.ph === "X");
    const tasks = onMain.filter((e) => e.name === "RunTask" && e.dur >= minMs * 1000).sort((a, b) => a.ts - b.ts);
    const rows = tasks.map((t) => {
      const inside = onMain.filter((e) => e !== t && e.ts >= t.ts && e.ts + (e.dur || 0) <= t.ts + t.dur);
      return { at: (t.ts - nav.ts) / 1000, ms: t.dur / 1000, what: labelOf(inside) };
    });
    return rows;
  } finally {
    await context.close();
  }
}

const server = await startServer(root, siteOf(build));
const browser = await launchBrowser(loadPuppeteer());
try {
  const totals = [];
  for (let i = 0; i < reps; i++) {
    const rows = await visit(browser, `${server.url}index.html?seed=1`);
    console.log(`visit ${i + 1}: tasks over ${minMs} ms`);
    for (const r of rows) console.log(`  at ${r.at.toFixed(0).padStart(6)} ms  ${r.ms.toFixed(1).padStart(6)} ms  ${r.what}`);
    totals.push(rows.reduce((sum, r) => sum + Math.max(0, r.ms * slowdown - 50), 0));
  }
  console.log(`long_tasks_total_ms ${median(totals).toFixed(0)}`);
} finally {
  await browser.close().catch(() => {});
  await server.stop();
}
