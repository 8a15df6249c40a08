// The browser build in Debian's Chromium, headless, in a 390 x 844 phone viewport with touch: the page
// loads and draws its first frame, the first touch starts the sound, two touch taps pass the first
// level, a reload keeps the passed level, the canvas follows a rotation and a dense screen, a second tab
// waits for the first to close and starts on its save; two mouse clicks pass the first level in a
// desktop browser; the download keeps to its sizes. Run by
// scripts/test-web, which builds the game, serves it and passes its address and folder:
//   node test.mjs URL ARTIFACT_DIR APP_DIR
// Prints the start time, the frame rate of the first level and the download size, then
// "web: N passed, N failed".
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import puppeteer from "puppeteer-core";

const [url, artifacts, appDir] = process.argv.slice(2);
// The sizes the download keeps to: all of it as sent compressed, and the wasm binary as built.
const kDownloadBudget = 12e6, kWasmBudget = 6e6;
// Navigation to the first frame that takes a touch, in headless Chromium's software GL (reported).
const kStartBudgetMs = 4000;
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
mkdirSync(artifacts, { recursive: true });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const results = [];
async function check(name, fn) {
  const t0 = Date.now();
  try {
    await fn();
    results.push([name, true]);
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push([name, false]);
    console.log(`FAIL ${name}: ${e && e.stack ? e.stack : e}`);
  }
}
function expect(cond, what) {
  if (!cond) throw new Error(what);
}

const profile = mkdtempSync(join(tmpdir(), "twistup-chromium-"));
const args = [
  "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
];
// Chromium refuses to start as root with its sandbox on; only then is it turned off.
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: profile, args, protocolTimeout: 120000,
});
const page = await browser.newPage();
const log = [];
page.on("console", (m) => log.push(m.text()));
page.on("pageerror", (e) => log.push("page error: " + e.message));
let downloaded = 0;
page.on("response", async (r) => {
  const length = Number(r.headers()["content-length"] || 0);
  downloaded += length;
});
await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
// A phone's browser holds a page's sound until the first touch; headless Chromium lets it play at once.
// Every audio context the page makes starts held here, as on a phone.
await page.evaluateOnNewDocument(() => {
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      this.suspend();
    }
  };
});
const audioState = () => page.evaluate(() => window.Module?.SDL2?.audioContext?.state ?? "none");

const cmdOn = (pg) => (c) => pg.evaluate((c) => window.twistup(c), c);
const cmd = cmdOn(page);
async function waitFor(what, fn, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}
async function load(navigate) {
  downloaded = 0;
  await navigate();
  await page.waitForFunction(() => window.twistupReadyAt, { timeout: 60000 });
  return page.evaluate(() => window.twistupReadyAt);
}
// How much the picture varies: a flat (blank or single-colour) frame has one colour.
async function distinctColours(png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 7) seen.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | d[i + 2] >> 3);
    return seen.size;
  }, png.toString("base64"));
}
async function shot(name) {
  const png = await page.screenshot({ path: join(artifacts, name) });
  return png;
}
// A finger's tap, or a mouse click on a page without touch, on a rod.
async function pressRod(pg, rod, how = "touch") {
  const c = cmdOn(pg);
  const p = await c({ cmd: "rod_point", rod });
  expect(p.ok, `rod ${rod} is not on screen: ${JSON.stringify(p)}`);
  const at = await c({ cmd: "page_point", x: p.x, y: p.y });
  if (how === "touch") await pg.touchscreen.tap(at.x, at.y);
  else await pg.mouse.click(at.x, at.y);
}
const tapRod = (rod) => pressRod(page, rod);

let startMs = 0, fps = 0, gameFps = 0;
await check("the page loads and draws its first frame", async () => {
  startMs = await load(() => page.goto(url));
  await sleep(500);
  const state = await cmd({ cmd: "state" });
  // currentLevel counts from 0; lastLevel is the number of the last level passed.
  expect(state.state === "SelectState" && state.currentLevel === 0, `not playing the first level: ${JSON.stringify(state).slice(0, 300)}`);
  const colours = await distinctColours(await shot("web-level1.png"));
  expect(colours > 50, `the first frame is flat (${colours} colours)`);
  // The first level standing, measured over three seconds of real time.
  const a = await cmd({ cmd: "frames" });
  await sleep(3000);
  const b = await cmd({ cmd: "frames" });
  fps = (b.presented - a.presented) / (b.now - a.now);
  gameFps = (b.frame - a.frame) / (b.now - a.now);
});
const firstDownload = downloaded;

await check("two touch taps pass the first level, the first one starting the sound", async () => {
  const held = await audioState();
  expect(held === "suspended", `before any touch the sound is ${held}`);
  await tapRod(0);
  await waitFor("the sound to start", async () => (await audioState()) === "running", 3000);
  await sleep(700);
  await shot("web-lifted.png");
  await tapRod(1);
  // The pass is saved at once; the win screen follows the finished rope.
  await waitFor("the level to be passed", async () => {
    const s = await cmd({ cmd: "state" });
    return s.state === "GameOverState" && s.lastLevel === 1;
  }, 20000);
  await sleep(2500);
  await shot("web-passed.png");
});

await check("a reload keeps the passed level", async () => {
  const before = await cmd({ cmd: "state" });
  // The save is copied to IndexedDB right after it is written; give that copy a moment.
  await sleep(1500);
  await load(() => page.reload());
  await sleep(500);
  const after = await cmd({ cmd: "state" });
  expect(after.lastLevel === 1 && after.currentLevel === 1,
    `the passed level is lost: before ${JSON.stringify({ c: before.currentLevel, l: before.lastLevel })}, ` +
    `after ${JSON.stringify({ c: after.currentLevel, l: after.lastLevel })}`);
  await shot("web-reloaded.png");
});

await check("the canvas follows a rotation of the phone", async () => {
  const size = () => page.evaluate(() => {
    const c = document.getElementById("canvas");
    return [c.width, c.height];
  });
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await waitFor("a landscape canvas", async () => (await size())[0] === 844 && (await size())[1] === 390, 5000);
  await sleep(500);
  await shot("web-landscape.png");
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await waitFor("a portrait canvas again", async () => (await size())[0] === 390 && (await size())[1] === 844, 5000);
  // The layout follows too: a rod is still where a tap reaches it.
  const p = await cmd({ cmd: "rod_point", rod: 0 });
  const at = await cmd({ cmd: "page_point", x: p.x, y: p.y });
  expect(at.x > 0 && at.x < 390 && at.y > 0 && at.y < 844, `rod 0 is off the page: ${JSON.stringify(at)}`);
});

// A phone's screen has three device pixels to a CSS pixel: the canvas draws every one of them (a blurry
// picture otherwise), and a rod stays under the same spot of the page.
await check("the canvas draws at the phone's pixel density", async () => {
  const rodOnPage = async () => {
    const p = await cmd({ cmd: "rod_point", rod: 0 });
    return cmd({ cmd: "page_point", x: p.x, y: p.y });
  };
  const before = await rodOnPage();
  // The phone opens the page with its density.
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await load(() => page.reload());
  await sleep(500);
  const canvas = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  expect(canvas[0] === 1170 && canvas[1] === 2532, `the canvas has ${canvas.join(" x ")} pixels`);
  const colours = await distinctColours(await shot("web-dense.png"));
  expect(colours > 50, `the dense frame is flat (${colours} colours)`);
  const after = await rodOnPage();
  expect(Math.abs(after.x - before.x) < 2 && Math.abs(after.y - before.y) < 2,
    `rod 0 moved on the page: ${JSON.stringify(before)} -> ${JSON.stringify(after)}`);
});

// A second tab of the game on the same phone: each would keep its own copy of the save and write it over
// the other's. It says the game is open elsewhere and waits; closing the first tab (the phone is done
// with it: it stops drawing, so the pages after it have the machine to themselves) starts it, on the
// save the first one left.
await check("a second tab waits for the first to close, then starts on its save", async () => {
  const second = await browser.newPage();
  second.on("console", (m) => log.push("second tab: " + m.text()));
  try {
    await second.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await second.goto(url);
    await second.waitForFunction(
      () => document.getElementById("loading").classList.contains("busy") || window.twistupReadyAt, { timeout: 30000 });
    // Long enough for a tab that was going to start anyway to have started (the first took startMs).
    await sleep(1000);
    const waiting = await second.evaluate(() => ({
      started: window.twistupReadyAt !== undefined,
      shown: getComputedStyle(document.getElementById("busy")).display !== "none",
      text: document.getElementById("busy").innerText,
    }));
    expect(!waiting.started, "the second tab started with the first one open");
    expect(waiting.shown && /another tab/.test(waiting.text), `the second tab does not say why: ${JSON.stringify(waiting)}`);
    await second.screenshot({ path: join(artifacts, "web-second-tab.png") });
    await page.close();
    await second.waitForFunction(() => window.twistupReadyAt, { timeout: 60000 });
    await sleep(300);
    const s = await cmdOn(second)({ cmd: "state" });
    expect(s.lastLevel === 1 && s.currentLevel === 1,
      `the second tab lost the passed level: ${JSON.stringify({ c: s.currentLevel, l: s.lastLevel })}`);
  } finally {
    if (!page.isClosed()) await page.close();
    await second.close();
  }
});

// A desktop browser: no touch screen, the mouse is the same pointer. A context of its own is a first
// visit (nothing saved).
await check("two mouse clicks pass the first level in a desktop browser", async () => {
  const context = await browser.createBrowserContext();
  try {
    const desk = await context.newPage();
    await desk.setViewport({ width: 540, height: 960, deviceScaleFactor: 1, isMobile: false, hasTouch: false });
    await desk.goto(url);
    await desk.waitForFunction(() => window.twistupReadyAt, { timeout: 60000 });
    await sleep(500);
    const first = await cmdOn(desk)({ cmd: "state" });
    expect(first.state === "SelectState" && first.currentLevel === 0, `not a first visit: ${JSON.stringify(first).slice(0, 200)}`);
    await pressRod(desk, 0, "mouse");
    await sleep(700);
    await pressRod(desk, 1, "mouse");
    await waitFor("the level to be passed", async () => {
      const s = await cmdOn(desk)({ cmd: "state" });
      return s.state === "GameOverState" && s.lastLevel === 1;
    }, 20000);
  } finally {
    await context.close();
  }
});

const sizes = { raw: 0, gzip: 0, wasm: 0 };
await check("the download keeps to its sizes", async () => {
  for (const name of ["twistup.html", "twistup.js", "twistup.wasm", "twistup.data"]) {
    const body = readFileSync(join(appDir, name));
    sizes.raw += body.length;
    sizes.gzip += gzipSync(body, { level: 9 }).length;
    if (name.endsWith(".wasm")) sizes.wasm = body.length;
  }
  expect(sizes.gzip <= kDownloadBudget, `the download is ${(sizes.gzip / 1e6).toFixed(2)} MB compressed`);
  expect(sizes.wasm <= kWasmBudget, `the wasm binary is ${(sizes.wasm / 1e6).toFixed(2)} MB`);
  // What the page fetched is the same download, compressed as the server sends it.
  expect(Math.abs(firstDownload - sizes.gzip) < 0.05 * sizes.gzip,
    `the page fetched ${firstDownload} bytes, the files are ${sizes.gzip} compressed`);
});

await browser.close();
rmSync(profile, { recursive: true, force: true });
if (results.some(([, ok]) => !ok)) console.log("page log:\n  " + log.slice(-60).join("\n  "));
const mb = (n) => (n / 1e6).toFixed(2) + " MB";
console.log(`web: first interactive frame ${(startMs / 1000).toFixed(2)} s from navigation ` +
  `(budget ${kStartBudgetMs / 1000} s${startMs > kStartBudgetMs ? ": OVER" : ""})`);
console.log(`web: first level at ${fps.toFixed(1)} pictures a second, ${gameFps.toFixed(1)} game frames (software GL)`);
console.log(`web: download ${mb(sizes.gzip)} compressed (gzip -9; ${mb(firstDownload)} as the page fetched it), ` +
  `${mb(sizes.raw)} raw; wasm ${mb(sizes.wasm)}`);
const passed = results.filter(([, ok]) => ok).length;
console.log(`web: ${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length ? 0 : 1);
