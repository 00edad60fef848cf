// The HTTP client's peers, all on 127.0.0.1: plain and TLS servers that record every
// request raw, a recording proxy, and servers that misbehave on purpose (never answer,
// hang up, cut the body short, trickle, show a bad certificate: make-certs.sh makes
// them). Port 18003 stays closed: the client's refused connection. One of the services
// of peers.js.
'use strict';
const http = require('http');
const https = require('https');
const net = require('net');
const fs = require('fs');
const path = require('path');

// The test CA's folder (server.key, server.crt) and make-certs.sh's; set by start.
let testcaDir = '';
let certsDir = '';

const P = {
  http: 18000, https: 18001, proxy: 18002, hangUp: 18004, silent: 18005, cutBody: 18006,
  expired: 18007, wrongName: 18008, selfSigned: 18009, revocable: 18011, trickle: 18012,
  https8443: 8443,
};

// url (path and query) -> the last request to it, as raw bytes: request line, the
// header lines as received (names in their case, in their order), blank line, body.
const requests = new Map();
const proxied = new Map();

function rawRequest(req, body) {
  let head = `${req.method} ${req.url} HTTP/${req.httpVersion}\r\n`;
  for (let i = 0; i < req.rawHeaders.length; i += 2) head += `${req.rawHeaders[i]}: ${req.rawHeaders[i + 1]}\r\n`;
  return Buffer.concat([Buffer.from(head + '\r\n', 'latin1'), body]);
}

function collect(req, done) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => done(Buffer.concat(chunks)));
}

function send(res, status, headers, body) {
  res.writeHead(status, headers);
  res.end(body);
}

function route(req, res, body) {
  const url = new URL(req.url, 'http://x');
  const q = url.searchParams;
  if (url.pathname === '/__log' || url.pathname === '/__proxylog') {
    const map = url.pathname === '/__log' ? requests : proxied;
    const hit = map.get(q.get('url'));
    return hit ? send(res, 200, { 'Content-Type': 'application/octet-stream' }, hit)
               : send(res, 404, {}, 'none');
  }
  // A request tunnelled through a proxy may name its target as an absolute URL; it
  // is filed under its path and query like any other.
  requests.set(url.pathname + url.search, rawRequest(req, body));
  if (url.pathname.startsWith('/status/')) {
    const code = Number(url.pathname.slice(8));
    return send(res, code, {}, `status ${code}`);
  }
  if (url.pathname === '/headers') {
    // Each h parameter is one raw response header line "Name: value".
    const raw = [];
    for (const line of q.getAll('h')) {
      const at = line.indexOf(':');
      raw.push(line.slice(0, at), line.slice(at + 1).trimStart());
    }
    res.writeHead(200, raw);
    return res.end('headers');
  }
  if (url.pathname === '/bytes') return send(res, 200, { 'Content-Type': 'text/html' }, Buffer.from(q.get('hex') || '', 'hex'));
  if (url.pathname === '/redirect') return send(res, 302, { Location: q.get('to') || '/final' }, 'moved');
  if (url.pathname === '/final') return send(res, 200, {}, 'final page');
  if (url.pathname === '/auth') {
    const expected = 'Basic ' + Buffer.from('quenlo:s3cret').toString('base64');
    if (req.headers.authorization === expected) return send(res, 200, {}, 'welcome');
    return send(res, 401, { 'WWW-Authenticate': 'Basic realm="quenlo"' }, 'who are you');
  }
  if (url.pathname === '/crl/test.crl') {
    return send(res, 200, { 'Content-Type': 'application/pkix-crl' }, fs.readFileSync(path.join(certsDir, 'test.crl')));
  }
  if (url.pathname === '/big') return send(res, 200, {}, Buffer.alloc(Number(q.get('n') || 0), 'x'));
  return send(res, 200, { 'Content-Type': 'text/plain' }, body.length ? body : Buffer.from('hello'));
}

function handler(req, res) { collect(req, (body) => route(req, res, body)); }

function tlsOptions(name) {
  const dir = name === 'server' ? testcaDir : certsDir;
  return { key: fs.readFileSync(path.join(dir, `${name}.key`)), cert: fs.readFileSync(path.join(dir, `${name}.crt`)) };
}

function listen(server, port) {
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', ok);
  });
}

// The proxy answers plain requests itself and tunnels CONNECT to the named local port.
// A path holding "/proxy-auth" needs Basic proxy credentials.
function makeProxy() {
  const expected = 'Basic ' + Buffer.from('agent:pr0xy').toString('base64');
  const refused = (req) => req.url.includes('/proxy-auth') && req.headers['proxy-authorization'] !== expected;
  const proxy = http.createServer((req, res) => collect(req, (body) => {
    proxied.set(req.url, rawRequest(req, body));
    if (refused(req)) return send(res, 407, { 'Proxy-Authenticate': 'Basic realm="proxy"' }, 'proxy says no');
    send(res, 200, { 'Content-Type': 'text/plain' }, 'via proxy');
  }));
  proxy.on('connect', (req, client, head) => {
    proxied.set(`CONNECT ${req.url}`, rawRequest(req, Buffer.alloc(0)));
    if (refused(req)) {
      client.end('HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm="proxy"\r\n' +
                 'Content-Length: 0\r\n\r\n');
      return;
    }
    const [host, port] = req.url.split(':');
    if (host !== 'site.quenlo.test' && host !== '127.0.0.1' && host !== 'localhost') return client.destroy();
    const upstream = net.connect(Number(port), '127.0.0.1', () => {
      client.write('HTTP/1.1 200 Connection Established\r\n\r\n');
      upstream.write(head);
      upstream.pipe(client);
      client.pipe(upstream);
    });
    upstream.on('error', () => client.destroy());
    client.on('error', () => upstream.destroy());
  });
  return proxy;
}

// Reads the request head, then hangs up without a word.
function hangUp(s) {
  s.on('data', () => s.destroy());
  s.on('error', () => {});
}

// Answers only 8 s after the request: a client whose time-out is shorter gives up
// first, one that waits the 30 s default gets the answer.
const kLateAnswerMs = 8000;
function answerLate(s) {
  s.on('error', () => {});
  s.once('data', () => setTimeout(() => {
    if (!s.destroyed) s.end('HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nlate');
  }, kLateAnswerMs));
}

// Bodies that end short of what their headers promise, by the request's path: "/"
// promises 1000 bytes, sends 100 and hangs up; "/ends" sends 100 of 1000 and closes
// cleanly; "/stalls" sends 100 of 1000 and then nothing; "/whole" sends all 100 it
// promises; "/head" answers HEAD with a length and no body, as HEAD is answered.
function cutBody(s) {
  // The answer waits for the whole request head: a socket closed with unread request
  // bytes is reset, and the reset would take the answer with it. A body may come in the
  // head's piece (see trickle).
  let request = '';
  let answered = false;
  s.on('data', (data) => {
    if (answered) return;
    request += String(data);
    if (!request.includes('\r\n\r\n')) return;
    answered = true;
    const target = request.split(' ')[1] || '/';
    const head = (length) => 'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: ' + length + '\r\n\r\n';
    const part = 'y'.repeat(100);
    if (target === '/ends') return s.end(head(1000) + part);
    if (target === '/stalls') return s.write(head(1000) + part);
    if (target === '/whole') return s.end(head(100) + part);
    if (target === '/head') return s.end(head(1000));
    s.write(head(1000) + part);
    setTimeout(() => s.destroy(), 200);
  });
  s.on('error', () => {});
}

// A good answer sent one byte every 500 ms, for ever (its body is ten million bytes):
// "/" trickles it from the status line on, "/body" sends the headers at once and
// trickles the body. Each byte comes well within any time-out, so only a deadline for
// the whole request ends it. The connection's end is logged with the time it lasted.
// The request's head may come alone or with its body in one piece (a loaded machine
// reads the two writes of the client at once), so its end is looked for anywhere.
function trickle(s) {
  let request = '';
  let answered = false;
  s.on('error', () => {});
  s.on('data', (data) => {
    if (answered) return;
    request += String(data);
    if (!request.includes('\r\n\r\n')) return;
    answered = true;
    const target = request.split(' ')[1] || '/';
    const head = 'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10000000\r\n\r\n';
    let at = 0;
    const text = target === '/body' ? '' : head;
    if (target === '/body') s.write(head);
    const started = Date.now();
    const timer = setInterval(() => {
      if (s.destroyed) return;
      s.write(at < text.length ? text[at] : 'z');
      at += 1;
    }, 500);
    s.on('close', () => {
      clearInterval(timer);
      console.error(`trickle ${target}: closed by the client after ${Date.now() - started} ms`);
    });
  });
}

// Resolves once every server listens; testca is the test CA's folder, certs
// make-certs.sh's.
function start(options) {
  testcaDir = options.testca;
  certsDir = options.certs;
  const tls = (name) => https.createServer(tlsOptions(name), handler);
  return Promise.all([
    listen(http.createServer(handler), P.http),
    listen(tls('server'), P.https),
    listen(tls('server'), P.https8443),
    listen(tls('expired'), P.expired),
    listen(tls('wrongname'), P.wrongName),
    listen(tls('selfsigned'), P.selfSigned),
    listen(tls('revocable'), P.revocable),
    listen(makeProxy(), P.proxy),
    listen(net.createServer(hangUp), P.hangUp),
    listen(net.createServer(answerLate), P.silent),
    listen(net.createServer(cutBody), P.cutBody),
    listen(net.createServer(trickle), P.trickle),
  ]);
}

module.exports = { start };
