// Broken answers a service can give instead of its own: each fault takes over the
// request's socket after the request was read, and answers (or fails to) the way a
// crashed, overloaded or misconfigured server, or a broken proxy in front of it, does.
'use strict';

const kMb = 1024 * 1024;

// A body that is none of the service's answers: no "[]", no success marker.
const kFiller = '{"filler":"' + 'x'.repeat(200) + '"}';

function head(status, reason, headers) {
  const lines = [`HTTP/1.1 ${status} ${reason}`];
  for (const [k, v] of Object.entries(headers)) lines.push(`${k}: ${v}`);
  return lines.join('\r\n') + '\r\n\r\n';
}

// Writes a long body in chunks as fast as the client reads it, until it is all out or
// the client goes away.
function stream(socket, total, chunk) {
  let sent = 0;
  const block = Buffer.alloc(chunk, 0x61);
  const more = () => {
    while (sent < total && !socket.destroyed) {
      const n = Math.min(chunk, total - sent);
      sent += n;
      if (!socket.write(n === chunk ? block : block.subarray(0, n))) return socket.once('drain', more);
    }
    if (!socket.destroyed) socket.end();
  };
  more();
}

const faults = {
  // Accepts, reads the request and never answers; the socket is dropped when the client
  // gives up (or the peers stop).
  silence: (socket) => {
    socket.setTimeout(0);
  },
  // A status line and half a header, then the connection is cut.
  closeMidHeaders: (socket) => {
    socket.write('HTTP/1.1 200 OK\r\nContent-Type: appli');
    setTimeout(() => socket.destroy(), 50);
  },
  // Headers promise 1000 bytes; 300 come, then the connection is cut.
  closeMidBody: (socket) => {
    socket.write(head(200, 'OK', { 'Content-Type': 'application/json', 'Content-Length': 1000 }));
    socket.write(kFiller.slice(0, 150) + 'y'.repeat(150));
    setTimeout(() => socket.destroy(), 50);
  },
  // Headers promise more than the body holds; the server then ends the connection cleanly.
  lengthLongerThanBody: (socket) => {
    const body = kFiller;
    socket.write(head(200, 'OK', { 'Content-Type': 'application/json', 'Content-Length': body.length + 500 }));
    socket.end(body);
  },
  // The service's own good answer ("[]" from the validator, the success marker from the
  // endpoint), but the headers promise more than it; the server then ends the
  // connection cleanly. Taken as it came, the page would pass or the push count.
  answerCutShort: (socket, req) => {
    const body = req.url.startsWith('/validator/') ? '[]' : '{"remain":99,"success":1}';
    socket.write(head(200, 'OK', { 'Content-Type': 'application/json', 'Content-Length': body.length + 100 }));
    socket.end(body);
  },
  // One header line of a megabyte.
  hugeHeaderLine: (socket) => {
    socket.write('HTTP/1.1 200 OK\r\nX-Padding: ' + 'p'.repeat(kMb) + '\r\n');
    socket.end('Content-Type: application/json\r\nContent-Length: ' + kFiller.length + '\r\n\r\n' + kFiller);
  },
  // A body of 50 MB, declared with its length.
  hugeBody: (socket) => {
    socket.write(head(200, 'OK', { 'Content-Type': 'application/json', 'Content-Length': 50 * kMb }));
    stream(socket, 50 * kMb, 64 * 1024);
  },
  // Chunked transfer whose second chunk size is not hexadecimal.
  badChunkSize: (socket) => {
    socket.write(head(200, 'OK', { 'Content-Type': 'application/json', 'Transfer-Encoding': 'chunked' }));
    socket.write('5\r\n{"fil\r\nzz\r\nler":1}\r\n0\r\n\r\n');
    socket.end();
  },
  // Moved to an address that moves again, for ever (the loop's own requests are
  // answered by loopAnswer below, whatever their method and body).
  redirectLoop: (socket, req) => {
    socket.end(head(301, 'Moved Permanently', { Location: loopTarget(req), 'Content-Length': 0 }));
  },
  // The service is overloaded, as a proxy in front of it says.
  serverError: (socket) => {
    const body = '<html><body><h1>503 Service Unavailable</h1></body></html>';
    socket.end(head(503, 'Service Unavailable', { 'Content-Type': 'text/html', 'Content-Length': body.length }) + body);
  },
  // Bytes that are not UTF-8 (a lone continuation byte, an unfinished sequence, 0xFF).
  notUtf8: (socket) => {
    const body = Buffer.from([0x7b, 0x22, 0x6d, 0x22, 0x3a, 0x22, 0x80, 0xc3, 0x28, 0xff, 0xfe, 0xe6, 0x9c, 0x22, 0x7d]);
    socket.write(head(200, 'OK', { 'Content-Type': 'application/json', 'Content-Length': body.length }));
    socket.end(body);
  },
  // 200 with nothing in it.
  empty200: (socket) => {
    socket.end(head(200, 'OK', { 'Content-Type': 'application/json', 'Content-Length': 0 }));
  },
  // The service's own good answer ("[]" from the validator, the endpoint's success
  // marker), from its status line to its body's last byte, one byte every trickleMs
  // (the service's setting, 1000 by default): every byte comes well within a phase's
  // time-out, so only a deadline for the whole request ends it. Unless trickleEnds is
  // set, the body starts with whitespace (JSON allows it) that takes a day at that pace,
  // so the answer never comes whole within a deadline; with it, the answer is its plain
  // self and ends. The push counts as accepted once its answer went out whole.
  trickle: (socket, req, context) => {
    const settings = context.settings;
    const answer = req.url.startsWith('/validator/') ? '[]' : '{"success":1}';
    const body = (settings.trickleEnds ? '' : ' '.repeat(100000)) + answer;
    const bytes = Buffer.from(head(200, 'OK', { 'Content-Type': 'application/json', 'Content-Length': body.length }) +
                              body);
    let sent = 0;
    const timer = setInterval(() => {
      if (socket.destroyed) return clearInterval(timer);
      socket.write(bytes.subarray(sent, sent + 1));
      sent += 1;
      if (sent < bytes.length) return;
      clearInterval(timer);
      context.answered();
    }, Math.max(Number(settings.trickleMs) || 1000, 1));
    socket.on('close', () => clearInterval(timer));
  },
};

function loopTarget(req) {
  const n = Number((/\/loop\/(\d+)/.exec(req.url) || [])[1] || 0);
  return `/loop/${(n + 1) % 4}`;
}

// True when the request is one of a redirect loop's (they carry no body to tell by).
function isLoopRequest(req) {
  return req.url.startsWith('/loop/');
}

function loopAnswer(req, res) {
  res.socket.end(head(301, 'Moved Permanently', { Location: loopTarget(req), 'Content-Length': 0 }));
}

// Answers the request with the named fault; false when there is no such fault. The
// context holds the service's settings and what to do once a good answer went out whole
// (answered).
function serveFault(name, req, res, context) {
  const fault = faults[name];
  if (!fault) return false;
  // The fault writes raw bytes: the server's own response object is left unused.
  fault(res.socket, req, context);
  return true;
}

module.exports = { serveFault, isLoopRequest, loopAnswer, faultNames: Object.keys(faults) };
