// The page's side of the browser's HttpClient (HttpClientFetch.cpp): one fetch() per request, aborted
// by a timer when its time is up, its body read as a stream and abandoned past the cap. Redirects are
// not followed, as on the desktop. However it ends, the result goes to tu_net_fetch_done with flags:
// 1 timed out, 2 over the cap, 4 no answer.
mergeInto(LibraryManager.library, {
  tu_net_fetch_start__deps: ["malloc"],
  tu_net_fetch_start: function (id, method, url, headersJson, body, bodyLength, timeoutMs, maxBytes) {
    var controller = new AbortController();
    var timedOut = false;
    var timer = setTimeout(function () {
      timedOut = true;
      controller.abort();
    }, timeoutMs);
    var init = {
      method: UTF8ToString(method),
      headers: JSON.parse(UTF8ToString(headersJson)),
      signal: controller.signal,
      redirect: "manual",
      cache: "no-store",
      credentials: "omit",
    };
    if (bodyLength >= 0) init.body = HEAPU8.slice(body, body + bodyLength);
    var done = false;
    function finish(status, flags, bytes, headerText, error) {
      if (done) return;
      done = true;
      clearTimeout(timer);
      function put(data) {
        var p = _malloc(Math.max(1, data.length));
        HEAPU8.set(data, p);
        return p;
      }
      var encoder = new TextEncoder();
      var h = encoder.encode(headerText);
      var e = encoder.encode(error);
      Module["_tu_net_fetch_done"](id, status, flags, put(bytes), bytes.length, put(h), h.length, put(e), e.length);
    }
    fetch(UTF8ToString(url), init)
      .then(async function (response) {
        if (response.type === "opaqueredirect") {
          finish(0, 4, new Uint8Array(0), "", "redirect not followed");
          return;
        }
        var headerText = "";
        response.headers.forEach(function (value, name) {
          headerText += name + ": " + value + "\n";
        });
        var chunks = [];
        var total = 0;
        if (response.body) {
          var reader = response.body.getReader();
          for (;;) {
            var part = await reader.read();
            if (part.done) break;
            total += part.value.length;
            if (total > maxBytes) {
              controller.abort();
              finish(0, 2, new Uint8Array(0), "", "");
              return;
            }
            chunks.push(part.value);
          }
        }
        var bytes = new Uint8Array(total);
        var at = 0;
        chunks.forEach(function (c) {
          bytes.set(c, at);
          at += c.length;
        });
        finish(response.status, 0, bytes, headerText, "");
      })
      .catch(function (error) {
        finish(0, (timedOut ? 1 : 0) | 4, new Uint8Array(0), "", timedOut ? "" : String(error));
      });
  },
});
