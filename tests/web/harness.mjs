// The browser suite's plumbing: puppeteer-core from the user's cache (installed on first
// use, never a downloaded browser), the chromium on PATH, and the page server
// (scripts/serve-web.py on a free port) that the suite starts and stops itself.
import { AsyncLocalStorage } from "node:async_hooks";
import { spawn, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";

export const cacheDir = process.env.CATARENA_WEB_TEST_CACHE ||
  path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), ".cache"), "catarena", "web-test");

export function loadPuppeteer() {
  const pkg = path.join(cacheDir, "node_modules", "puppeteer-core", "package.json");
  if (!existsSync(pkg)) {
    console.log(`web tests: installing puppeteer-core 23 into ${cacheDir}`);
    const r = spawnSync("npm", ["install", "--prefix", cacheDir, "--no-audit", "--no-fund", "puppeteer-core@23"],
      { stdio: ["ignore", "inherit", "inherit"], env: { ...process.env, PUPPETEER_SKIP_DOWNLOAD: "1" } });
    if (r.status !== 0) throw new Error("npm install puppeteer-core@23 failed");
  }
  return createRequire(pkg)("puppeteer-core");
}

export function findChromium() {
  if (process.env.CATARENA_CHROMIUM) return process.env.CATARENA_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    for (const dir of (process.env.PATH || "").split(path.delimiter)) {
      const candidate = path.join(dir, name);
      if (dir && existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no chromium on PATH: scripts/install-deps.sh web installs it");
}

export async function launchBrowser(puppeteer) {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run", "--autoplay-policy=no-user-gesture-required",
    // Headless tabs keep their timers and frames at full speed (the tests wait in real time).
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows"];
  if (typeof process.getuid === "function" && process.getuid() === 0) args.push("--no-sandbox");
  // A single DevTools call that takes minutes is a hang: the runner's deadline per test
  // says what the test was waiting for, and this stops the call itself soon after.
  return puppeteer.launch({ executablePath: findChromium(), headless: "new", args, protocolTimeout: kProtocolMs });
}
const kProtocolMs = 180000;

// The folder the build writes the page into (only what the page loads).
export const siteOf = (build) => path.join(build, "site");

// Starts scripts/serve-web.py --port 0 on DIR (a page's folder) and resolves with { url, stop() }.
// A server a test started and left running is stopped by the runner after the test.
export const liveServers = new Set();
export function startServer(root, dir) {
  return new Promise((resolve, reject) => {
    const child = spawn("python3", [path.join(root, "scripts", "serve-web.py"), "--port", "0", "--dir", dir],
      { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    const timer = setTimeout(() => { child.kill(); reject(new Error("serve-web.py printed no URL in 10 s")); }, 10000);
    child.on("exit", (code) => { clearTimeout(timer); reject(new Error(`serve-web.py exited with ${code}`)); });
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) {
        clearTimeout(timer);
        child.removeAllListeners("exit");
        const server = {
          url: m[1],
          test: testScope.getStore() || null,
          stop: () => new Promise((done) => {
            liveServers.delete(server);
            // Gone already (a signal leaves exitCode null): a second stop must not wait.
            if (child.exitCode !== null || child.signalCode !== null) return done();
            child.on("exit", () => done());
            child.kill("SIGTERM");
            // One that does not go on SIGTERM in 5 s is killed.
            setTimeout(() => child.kill("SIGKILL"), 5000).unref();
          }),
        };
        liveServers.add(server);
        resolve(server);
      }
    });
  });
}

// Every page a test opened; the runner closes what a failed test left open.
export const openPages = new Set();
export async function closeOpenPages() {
  const pages = [...openPages];
  openPages.clear();
  await within("the test's tabs to close", 20000, Promise.all(pages.map((page) => page.close().catch(() => {}))));
}

// A new tab. Chromium may refuse one for a moment while a tab closed just before is
// still going ("Session with given id not found"): that one is asked for again, once.
async function newPage(owner) {
  try {
    return await owner.newPage();
  } catch (error) {
    if (!/Target\.createTarget/.test(String(error && error.message))) throw error;
    await sleep(500);
    return owner.newPage();
  }
}

// A page with its console collected and its errors kept (a failed request, an HTTP error).
// The page's service worker is bypassed (every test sees the build's files as they are)
// unless `serviceWorker` is true: the offline tests open their pages in a browser
// context of their own (`context`) with it.
export async function openPage(browser, { emulate, serviceWorker = false, context } = {}) {
  const page = await newPage(context || browser);
  openPages.add(page);
  const log = { lines: [], errors: [] };
  if (!serviceWorker) await page.setBypassServiceWorker(true);
  if (emulate) await page.emulate(emulate);
  page.on("console", (msg) => {
    const where = (msg.location() && msg.location().url) || "";
    const text = `${msg.type()}: ${msg.text()}`;
    log.lines.push(text);
    if (msg.type() === "error") log.errors.push(`${text}${where ? ` (${where})` : ""}`);
  });
  page.on("pageerror", (error) => log.errors.push(`pageerror: ${error.message}`));
  page.on("requestfailed", (req) => {
    // ERR_ABORTED: a request the page itself gave up (a fault shows as an HTTP status or in the game).
    const why = req.failure()?.errorText || "";
    if (!/ERR_ABORTED/.test(why)) log.errors.push(`request failed: ${req.url()} ${why}`);
  });
  page.on("response", (res) => {
    if (res.status() >= 400) log.errors.push(`HTTP ${res.status()}: ${res.url()}`);
  });
  return { page, log };
}

// Runs `analyse(images, arg)` in the browser on PNG screenshots' pixels, each image
// { data (RGBA), width, height }. `analyse` travels as source, so it may use only
// its arguments.
export async function analysePngs(browser, pngs, analyse, arg) {
  const page = await browser.newPage();
  openPages.add(page);
  try {
    return await page.evaluate(async (list, source, a) => {
      const decode = async (b64) => {
        const img = new Image();
        img.src = "data:image/png;base64," + b64;
        await img.decode();
        const c = document.createElement("canvas");
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext("2d");
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, c.width, c.height);
      };
      const images = [];
      for (const b64 of list) images.push(await decode(b64));
      return (0, eval)(source)(images, a);
    }, pngs.map((png) => Buffer.from(png).toString("base64")), analyse.toString(), arg);
  } finally {
    openPages.delete(page);
    await page.close();
  }
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Waits `ms`; in a test the runner gave up on, it throws instead, so no loop of that
// test carries on beside the next one.
export async function sleep(ms) {
  await new Promise((r) => setTimeout(r, ms));
  const test = testScope.getStore();
  if (test && test.abandoned) throw test.abandoned;
}

// The test now running (the runner runs each inside `testScope.run(newTestScope(name), ...)`):
// the waits it has open, each with what it waits for, so a test stopped at its deadline
// says what it was waiting for; `abandoned` once the runner gave up on it.
export const testScope = new AsyncLocalStorage();
export const newTestScope = (name) => ({ name, waits: new Map(), lastWait: "", abandoned: null });

// Gives up on `test`: its open waits fail with `why`, and so does every wait or sleep it
// starts from now on.
export function abandonTest(test, why) {
  test.abandoned = new Error(why);
  for (const w of test.waits.values()) w.reject(test.abandoned);
}

// "what (for N s)" of each wait `test` has open, the outermost first.
export function describeWaits(test) {
  const now = Date.now();
  return [...test.waits.values()].map((w) => `${w.what} (for ${((now - w.since) / 1000).toFixed(0)} s)`);
}

const seconds = (ms) => `${+(ms / 1000).toFixed(1)}`;

// Settles as `promise` does if it does within `ms`; else fails with "timed out after N s
// waiting for WHAT". Every wait of the suite goes through here: DevTools events, the page's
// promises, navigations.
export function within(what, ms, promise) {
  const test = testScope.getStore();
  if (test && test.abandoned) return Promise.reject(test.abandoned);
  const token = {};
  let timer;
  return new Promise((resolve, reject) => {
    if (test) test.waits.set(token, { what, since: Date.now(), reject });
    timer = setTimeout(() => reject(new Error(`timed out after ${seconds(ms)} s waiting for ${what}`)), ms);
    Promise.resolve(promise).then(resolve, reject);
  }).finally(() => {
    clearTimeout(timer);
    if (test) {
      test.waits.delete(token);
      test.lastWait = what;
    }
  });
}

// How long a look at the page may take past a wait's own time before the wait gives up on it.
const kLateLookMs = 15000;

// Asks `probe()` every `interval` ms until `accept` takes its answer (by default one that is
// truthy), up to `timeoutMs`; resolves with that answer. A look that does not answer is
// bounded too. `show(last)` words the last answer for the failure.
export function waitFor(what, timeoutMs, probe, { interval = 100, accept = Boolean, show } = {}) {
  const deadline = Date.now() + timeoutMs;
  return within(what, timeoutMs + kLateLookMs, (async () => {
    for (;;) {
      const last = await probe();
      if (accept(last)) return last;
      if (Date.now() >= deadline)
        throw new Error(`timed out after ${seconds(timeoutMs)} s waiting for ${what}${show ? `; last ${show(last)}` : ""}`);
      await sleep(interval);
    }
  })());
}

// page.waitForFunction with what it waits for in its failure.
export function waitForPage(page, what, timeoutMs, fn, { polling = 100, arg } = {}) {
  const waiting = page.waitForFunction(fn, { timeout: timeoutMs, polling }, arg).catch((error) => {
    throw /Timeout|timed out/i.test(String(error && error.message))
      ? new Error(`timed out after ${seconds(timeoutMs)} s waiting for ${what}`) : error;
  });
  return within(what, timeoutMs + kLateLookMs, waiting);
}

// A navigation to `url` (a reload when `url` is null) up to its "load" event.
const kNavigationMs = 60000;
export function navigate(page, url, what = `the page ${url} to load`, timeoutMs = kNavigationMs) {
  const options = { waitUntil: "load", timeout: timeoutMs };
  const going = (url === null ? page.reload(options) : page.goto(url, options)).catch((error) => {
    throw /Timeout|timed out/i.test(String(error && error.message))
      ? new Error(`timed out after ${seconds(timeoutMs)} s waiting for ${what}`) : error;
  });
  return within(what, timeoutMs + kLateLookMs, going);
}

// `--name value` from the command line, else `fallback`.
export function option(name, fallback) {
  const args = process.argv.slice(2);
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
