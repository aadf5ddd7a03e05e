// A phone's input as a person gives it, on an emulated phone (915x412 landscape at device
// scale 2.625, touch): several fingers through the DevTools protocol's touch events, and
// text from the phone's keyboard and input methods (Input.insertText,
// Input.imeSetComposition). The test hook (test=1) only reads where things are and what the
// game holds.
import { check, openPage, waitFor as poll } from "./harness.mjs";

const kFirstFrameMs = 60000;
const phone = { width: 915, height: 412 };
const emulate = {
  viewport: { width: phone.width, height: phone.height, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
    isLandscape: true },
  userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36",
};

// A phone of its own (a fresh browser profile: a first visit, nothing stored) with the game
// loaded and the hook ready; `device` another device to emulate.
async function openPhone(ctx, query, device = emulate) {
  const context = await ctx.browser.createBrowserContext();
  const { page, log } = await openPage(context, { emulate: device });
  page.once("close", () => context.close().catch(() => {}));
  await page.goto(`${ctx.url}index.html?${query}&test=1`, { waitUntil: "load" });
  await page.bringToFront();
  await page.waitForFunction(() => document.getElementById("loading")?.classList.contains("hidden"),
    { timeout: kFirstFrameMs, polling: 100 });
  await page.waitForFunction(() => window.catarenaTest && typeof window.catarenaTest.hud === "function",
    { timeout: 15000, polling: 100 });
  return { page, log, cdp: await page.createCDPSession() };
}

const read = (page, what) => page.evaluate((w) => window.catarenaTest[w](), what);

// Polls `probe()` until `predicate` holds, up to `timeout` ms.
const waitFor = (probe, predicate, timeout, what) =>
  poll(what, timeout, probe, { interval: 50, accept: predicate, show: (last) => JSON.stringify(last) });

// The phone's touch screen. Every finger down goes with each press and move; a lift names
// the finger that lifts (Chromium releases the points a touchEnd lists, all of them when it
// lists none).
class Fingers {
  constructor(cdp) { this.cdp = cdp; this.down = new Map(); }
  static point(id, p) { return { x: p.x, y: p.y, id, radiusX: 6, radiusY: 6, force: 1 }; }
  async send(type, points) { await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points }); }
  all() { return [...this.down].map(([id, p]) => Fingers.point(id, p)); }
  async press(id, p) { this.down.set(id, { ...p }); await this.send("touchStart", this.all()); }
  async move(id, p) { this.down.set(id, { ...p }); await this.send("touchMove", this.all()); }
  async lift(id) {
    const p = this.down.get(id);
    this.down.delete(id);
    await this.send("touchEnd", [Fingers.point(id, p)]);
  }
  async tap(id, p) { await this.press(id, p); await this.lift(id); }
}

const centre = (r) => ({ x: r.x + r.width / 2, y: r.y + r.height / 2 });
const inside = (p, r, margin = 0) =>
  p.x >= r.x - margin && p.y >= r.y - margin && p.x <= r.x + r.width + margin && p.y <= r.y + r.height + margin;

async function buttonRect(page, name, timeout = 15000) {
  const list = await waitFor(() => read(page, "buttons"), (l) => l.some((b) => b.name === name), timeout,
    `the button ${name} on screen`);
  return list.find((b) => b.name === name);
}

// A point of the screen that no button or field covers, near `want` (fractions of the screen).
async function emptyPoint(page, want) {
  const rects = [...(await read(page, "buttons")), ...(await read(page, "fields"))];
  for (let r = 0; r < 0.5; r += 0.05) {
    for (const [dx, dy] of [[0, 0], [1, 0], [-1, 0], [0, 1], [0, -1]]) {
      const p = { x: phone.width * (want.x + dx * r), y: phone.height * (want.y + dy * r) };
      if (p.x > 10 && p.y > 10 && p.x < phone.width - 10 && p.y < phone.height - 10 && !rects.some((q) => inside(p, q, 12)))
        return p;
    }
  }
  throw new Error(`no empty point near ${JSON.stringify(want)}`);
}

// From the lobby into a running match by tapping PLAY (and closing the first visit's guide).
async function tapIntoMatch(page, fingers) {
  await waitFor(() => read(page, "state"), (s) => s.scene === "lobby" && !s.paused, 20000, "the lobby");
  await fingers.tap(1, centre(await buttonRect(page, "BtnStart")));
  const s = await waitFor(() => read(page, "state"), (st) => st.scene !== "lobby", 10000, "PLAY to leave the lobby");
  if (s.scene === "guide") {
    // The guide's button slides in: tap it once it stands still.
    let last = null;
    const rect = await waitFor(async () => {
      const r = await buttonRect(page, "BtnCloseGuide");
      const still = last && Math.abs(last.x - r.x) < 0.5 && Math.abs(last.y - r.y) < 0.5;
      last = r;
      return still ? r : null;
    }, (r) => r !== null, 10000, "the guide's button to stand still");
    await fingers.tap(1, centre(rect));
  }
  return waitFor(() => read(page, "state"), (st) => st.scene === "playing" && st.player.onScreen, 20000,
    "a running match");
}

const unit = (v) => { const n = Math.hypot(v.x, v.y) || 1; return { x: v.x / n, y: v.y / n }; };

export const tests = [
  {
    name: "input.phone_one_thumb_steers_while_the_other_fires_the_skill",
    async run(ctx) {
      const { page, log, cdp } = await openPhone(ctx, "seed=2");
      const fingers = new Fingers(cdp);
      await tapIntoMatch(page, fingers);
      const skill = await buttonRect(page, "BtnSkill");
      // The steering thumb lands clear of the buttons and keeps the cat near the middle of
      // the platform (it steers toward the centre as a player would) until the skill is ready.
      const start = await emptyPoint(page, { x: 0.28, y: 0.62 });
      const reach = 60;
      await fingers.press(0, start);
      let aim = { x: 1, y: 0 };
      const steerTowardCentre = async () => {
        const s = await read(page, "state");
        check(s.scene === "playing", `the match ended while steering (${s.scene})`);
        if (s.arenaCentre.onScreen) {
          const to = { x: s.arenaCentre.x - s.player.x, y: s.arenaCentre.y - s.player.y };
          if (Math.hypot(to.x, to.y) > 8) aim = unit(to);
        }
        await fingers.move(0, { x: start.x + aim.x * reach, y: start.y + aim.y * reach });
        return s;
      };
      const ready = await waitFor(async () => { await steerTowardCentre(); return read(page, "hud"); },
        (h) => h.skillGauge >= 100, 180000, "the skill gauge to fill");
      check(!ready.skillActive, "the skill was active before the tap");

      // The other thumb taps the skill button while the steering one stays down.
      await fingers.press(1, centre(skill));
      await fingers.lift(1);
      const fired = await waitFor(() => read(page, "hud"), (h) => h.skillActive || h.skillGauge < 50, 10000,
        "the skill to fire from a second finger's tap (the steering finger held)");
      ctx.note(`skill fired: gauge ${ready.skillGauge.toFixed(0)} -> ${fired.skillGauge.toFixed(0)}`);

      // The steering thumb still steers after the other lifted: left, then right, on screen.
      for (const dir of [{ x: -1, y: 0 }, { x: 1, y: 0 }]) {
        const s0 = await read(page, "state");
        const rel = (st) => st.player.x - st.arenaCentre.x;
        await fingers.move(0, { x: start.x + dir.x * reach, y: start.y });
        const s1 = await waitFor(() => read(page, "state"),
          (st) => st.scene !== "playing" || (rel(st) - rel(s0)) * dir.x >= 15, 20000,
          `the cat to run ${dir.x < 0 ? "left" : "right"} on screen as the steering finger points`);
        check(s1.scene === "playing", `the match ended while steering (${s1.scene})`);
        ctx.note(`${dir.x < 0 ? "left" : "right"}: ${(rel(s1) - rel(s0)).toFixed(0)} px`);
      }
      await fingers.lift(0);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    name: "input.phone_keyboard_types_a_name_with_its_input_method",
    async run(ctx) {
      const { page, log, cdp } = await openPhone(ctx, "seed=3");
      const fingers = new Fingers(cdp);
      await waitFor(() => read(page, "state"), (s) => s.scene === "lobby" && !s.paused, 20000, "the lobby");
      const nameField = async () => (await read(page, "fields")).find((f) => f.name === "InputName");
      const field = await waitFor(nameField, (f) => f && f.width > 0, 10000, "the lobby's name field");

      // The page's own input lies over the field: same place and size, the field's text size,
      // its text and caret unseen (the game draws them).
      const element = () => page.evaluate(() => {
        const el = [...document.querySelectorAll("input, textarea")].find((e) => getComputedStyle(e).display !== "none");
        if (!el) return null;
        const r = el.getBoundingClientRect(), st = getComputedStyle(el);
        return { x: r.x, y: r.y, width: r.width, height: r.height, fontSize: parseFloat(st.fontSize), color: st.color,
          caret: st.caretColor, value: el.value, focused: document.activeElement === el, label: el.getAttribute("aria-label") };
      });
      const before = await element();
      check(before, "no text input of the page lies over the name field");
      for (const k of ["x", "y", "width", "height"])
        check(Math.abs(before[k] - field[k]) <= 1.5, `the input's ${k} ${before[k]} is not the field's ${field[k]}`);
      check(Math.abs(before.fontSize - field.height * 0.46) <= 1, `the input's font size ${before.fontSize} px`);
      check(/rgba\(0, 0, 0, 0\)|transparent/.test(before.color) && /rgba\(0, 0, 0, 0\)|transparent/.test(before.caret),
        `the input's own text or caret shows: ${before.color}, ${before.caret}`);
      ctx.note(`input over the field at ${before.x.toFixed(0)},${before.y.toFixed(0)} ${before.width.toFixed(0)}x${before.height.toFixed(0)}, "${before.label}"`);
      const clip = { x: field.x, y: field.y, width: field.width, height: field.height };
      const picture = () => page.screenshot({ type: "png", clip });
      const empty = await picture();

      // A tap on the field gives an editable element the focus (the phone shows its keyboard).
      await fingers.tap(0, centre(field));
      await waitFor(element, (e) => e && e.focused, 5000, "an editable element to take the focus from the tap");
      await waitFor(nameField, (f) => f.focused, 5000, "the game's field to take the focus");

      // The keyboard's text, then its Backspace key.
      const fieldIs = (text, composition, what) =>
        waitFor(nameField, (f) => f.text === text && f.composition === composition, 5000, what);
      await cdp.send("Input.insertText", { text: "Mi" });
      await fieldIs("Mi", "", "the typed text in the field");
      const typed = await picture();
      check(Buffer.compare(empty, typed) !== 0, "the field's picture did not change with the typed text");
      await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Backspace", code: "Backspace",
        windowsVirtualKeyCode: 8, nativeVirtualKeyCode: 8 });
      await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Backspace", code: "Backspace",
        windowsVirtualKeyCode: 8, nativeVirtualKeyCode: 8 });
      await fieldIs("M", "", "Backspace to take the last character");

      // An input method composes (shown, not yet the name), then commits its choice.
      await cdp.send("Input.imeSetComposition", { text: "さく", selectionStart: 2, selectionEnd: 2 });
      await fieldIs("M", "さく", "the composition shown after the text");
      await cdp.send("Input.imeSetComposition", { text: "さくら", selectionStart: 3, selectionEnd: 3 });
      await fieldIs("M", "さくら", "the composition to grow");
      check((await read(page, "hud")).storedName === "M", "a composition was stored as the name");
      await cdp.send("Input.insertText", { text: "桜" });
      await fieldIs("M桜", "", "the chosen word committed");

      // A word still being composed when the player taps elsewhere is kept, as a phone's
      // keyboard composes every word until it is finished.
      await cdp.send("Input.imeSetComposition", { text: "ねこ", selectionStart: 2, selectionEnd: 2 });
      await fieldIs("M桜", "ねこ", "the second composition");
      await fingers.tap(0, await emptyPoint(page, { x: 0.5, y: 0.85 }));
      await waitFor(nameField, (f) => !f.focused, 5000, "the field to let go after a tap elsewhere");
      await fieldIs("M桜ねこ", "", "the composing word kept when the field was left");
      await waitFor(element, (e) => e && !e.focused && e.value === "M桜ねこ", 5000, "the input to let go, holding the name");

      // Past the field's 16 characters the name is cut, in the field and in the input; Enter ends it.
      await fingers.tap(0, centre(field));
      await waitFor(nameField, (f) => f.focused, 5000, "the field focused again");
      await cdp.send("Input.insertText", { text: "abcdefghijklmnopqrstuvwxyz" });
      await fieldIs("M桜ねこabcdefghijkl", "", "the name cut at 16 characters");
      await waitFor(element, (e) => e.value === "M桜ねこabcdefghijkl", 5000, "the input to hold what the field holds");
      const frame = (await read(page, "state")).frame;
      await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Enter", code: "Enter",
        windowsVirtualKeyCode: 13, nativeVirtualKeyCode: 13 });
      await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Enter", code: "Enter",
        windowsVirtualKeyCode: 13, nativeVirtualKeyCode: 13 });
      await waitFor(nameField, (f) => !f.focused, 5000, "Enter to end the editing");
      const after = await waitFor(() => read(page, "state"), (s) => s.frame > frame + 10, 20000, "ten more frames");
      check(after.scene === "lobby", `Enter in the name field pressed PLAY (${after.scene})`);
      const hud = await read(page, "hud");
      check(hud.storedName === "M桜ねこabcdefghijkl", `stored name "${hud.storedName}"`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    // The desktop's page keeps its keyboard: keys typed over the field reach the name, and
    // none of them reaches the game (Enter ends the editing, it does not press PLAY).
    name: "input.desktop_page_keys_type_into_the_name_field",
    async run(ctx) {
      const { page, log } = await openPhone(ctx, "seed=4", { viewport: { width: 960, height: 540 } });
      await waitFor(() => read(page, "state"), (s) => s.scene === "lobby" && !s.paused, 20000, "the lobby");
      const nameField = async () => (await read(page, "fields")).find((f) => f.name === "InputName");
      const field = await waitFor(nameField, (f) => f && f.width > 0, 10000, "the lobby's name field");
      await page.mouse.click(field.x + field.width / 2, field.y + field.height / 2);
      await waitFor(nameField, (f) => f.focused, 5000, "a click to focus the field");
      await page.keyboard.type("Tom", { delay: 20 });
      await waitFor(nameField, (f) => f.text === "Tom", 5000, "the typed keys in the field");
      await page.keyboard.press("Backspace");
      await page.keyboard.type("ny");
      await waitFor(nameField, (f) => f.text === "Tony", 5000, "Backspace and more keys");
      const frame = (await read(page, "state")).frame;
      await page.keyboard.press("Enter");
      await waitFor(nameField, (f) => !f.focused, 5000, "Enter to end the editing");
      const after = await waitFor(() => read(page, "state"), (s) => s.frame > frame + 10, 20000, "ten more frames");
      check(after.scene === "lobby", `Enter in the name field pressed PLAY (${after.scene})`);
      check((await read(page, "hud")).storedName === "Tony", "the name was not stored");
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
];
