// Serves the browser build on this machine only: node scripts/web-serve.mjs DIR [PORT]
// Files go out gzip-compressed when the browser accepts it (as any static host would send them), with
// the wasm MIME type the browser needs to compile while downloading. Prints the address, then serves
// until stopped. PORT 0 picks a free port.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { gzipSync } from "node:zlib";

const root = resolve(process.argv[2] || ".");
const port = Number(process.argv[3] ?? process.env.PORT ?? 8080);
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};
const gzipped = new Map(); // path -> {mtime, body}

const server = createServer(async (req, res) => {
  try {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = normalize(join(root, path === "/" ? "/twistup.html" : path));
    if (file !== root && !file.startsWith(root + sep)) throw new Error("outside");
    const info = await stat(file);
    if (!info.isFile()) throw new Error("not a file");
    const headers = { "Content-Type": types[extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" };
    let body;
    if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
      let cached = gzipped.get(file);
      if (!cached || cached.mtime !== info.mtimeMs) {
        cached = { mtime: info.mtimeMs, body: gzipSync(await readFile(file), { level: 9 }) };
        gzipped.set(file, cached);
      }
      body = cached.body;
      headers["Content-Encoding"] = "gzip";
    } else {
      body = await readFile(file);
    }
    headers["Content-Length"] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === "HEAD" ? undefined : body);
  } catch {
    res.writeHead(404, { "Content-Type": "text/plain" });
    res.end("not found\n");
  }
});
server.listen(port, "127.0.0.1", () => {
  console.log(`TwistUp 3D is served at http://127.0.0.1:${server.address().port}/`);
});
