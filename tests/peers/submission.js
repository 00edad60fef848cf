// The submission services, on 127.0.0.1: the MIP validator at its real host name (port
// 443, the test certificate), a test site with valid and invalid MIP pages and
// sitemaps, and a push endpoint that checks site and token, keeps a daily quota and
// records every URL it accepted. A control port lets tests set how each service
// behaves and read what it saw, down to the connection each request came on (so
// keep-alive shows). Either service can be told to answer with a fault (faults.js) the
// requests for pages under /fault/. The push endpoint also listens for HTTPS.
// Lanes: a page whose address holds /lane/<name>/ belongs to lane <name>, which has
// settings, a record and resets of its own (the control calls take ?lane=<name>), so a
// case that waits out a time-out can run beside the others. Whether a service listens
// at all is the default lane's to say: a port is the same for every lane.
// PEERS_VALIDATOR_PORT and PEERS_PUSH_PORT move the two services (the benchmark puts a
// delaying relay in front of them). One of the services of peers.js.
// The IndexNow endpoint (18204, and HTTPS on 18205, /indexnow) checks a submission as
// the protocol has it (POST, its content type, the JSON's shape, the key's rule, at most
// 10,000 URLs all of the host), fetches the key file from the test site (which serves
// what PUT /keyfile/NAME published at /NAME), answers as the lane's settings say and
// records the URLs it accepted.
'use strict';

const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');
const Validator = require('mip-validator');
const { serveFault, isLoopRequest, loopAnswer } = require('./faults');

const kControlPort = 18200;
const kSitePort = 18201;
const kPushPort = Number(process.env.PEERS_PUSH_PORT || 18202);
const kPushTlsPort = 18203;
const kIndexNowPort = Number(process.env.PEERS_INDEXNOW_PORT || 18204);
const kIndexNowTlsPort = 18205;
const kValidatorPort = Number(process.env.PEERS_VALIDATOR_PORT || 443);
const kHost = '127.0.0.1';
const kSiteName = 'site.quenlo.test';
const kMaxRecords = 250000;

const validator = Validator();

function defaultConfig() {
  return {
    validator: {
      // normal | instant ("[]" at once) | byname ("[]", or an error list for a page whose
      // name holds "invalid", without fetching it) | garbage | error (status 500) | down
      mode: 'normal',
      delayMs: 0, // before answering, for requests whose url contains delayWhen ('' = all)
      delayWhen: '',
      fault: '', // a fault of faults.js, for pages under /fault/
      trickleMs: 1000, // the trickle fault's pace
      trickleEnds: false, // whether the trickle fault's answer ends (else it takes a day)
    },
    push: {
      mode: 'normal', // normal | garbage | down
      delayMs: 0,
      delayWhen: '',
      fault: '',
      trickleMs: 1000,
      trickleEnds: false,
      site: `http://${kSiteName}:${kSitePort}`,
      token: 'quenlo-token',
      quota: 1000000,
      // The real service answers every push with the quota left ("remain"); the cases
      // that look at it on an accepted push ask for it there, the others see the
      // accepted answer without it.
      sendRemain: false,
      // How the answer to an accepted push goes out: whole | trickle (its body one byte
      // every trickleMs, 50 unless set; the URL accepted all the same) | cut (the headers
      // promise more than the body, then the connection ends). The record's `answered`
      // lists the accepted URLs whose answer went out whole.
      answer: 'whole',
    },
    indexnow: {
      // The answer to a submission that passed the checks: 200 or 202 accept its URLs,
      // any other refuses it. `times` requests get it (0: every one), the later ones 200.
      status: 200,
      times: 0,
      // The Retry-After header sent with the answer ('': none).
      retryAfter: '',
      delayMs: 0,
      // Whether the key file is fetched and compared (a 403 when it does not hold the key).
      checkKeyFile: true,
    },
  };
}

function emptyRecord() {
  // acceptedBy and answeredBy name, for each entry of accepted and answered, the `run`
  // parameter of the endpoint address the push came to (empty without one), so a test
  // can tell which run of a program a push belongs to, however late it is served.
  // indexnow: every IndexNow request with the status it got (and why, for one refused by
  // the checks); indexnowAccepted: the URLs accepted, in order, each with its host.
  return { accepted: [], acceptedBy: [], answered: [], answeredBy: [], validator: [], push: [], loops: 0,
           pushInFlight: 0, pushMostInFlight: 0, indexnow: [], indexnowAccepted: [], indexnowAnswered: 0 };
}

// A lane's settings and record; its generation is bumped by every reset of the lane, so
// a request still delayed from an earlier test is dropped.
function newLane() {
  return { config: defaultConfig(), record: emptyRecord(), generation: 0 };
}

const kDefaultLane = '';
const lanes = new Map([[kDefaultLane, newLane()]]);
const kLaneName = /^[A-Za-z0-9_-]{1,100}$/;

function laneNamed(name) {
  if (!lanes.has(name)) lanes.set(name, newLane());
  return lanes.get(name);
}

// The lane of a request, from the first page address in what it carries.
function laneOf(subject) {
  const m = /\/lane\/([A-Za-z0-9_-]{1,100})\//.exec(subject);
  return laneNamed(m ? m[1] : kDefaultLane);
}

const sitemaps = new Map();
// The key files the test site serves, by path ("/abc12345.txt"): every lane's, since a
// key file stands at the host's root; a case picks a key of its own.
const keyFiles = new Map();

function remember(list, entry) {
  if (list.length < kMaxRecords) list.push(entry);
}

function readBody(req) {
  return new Promise((resolve) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', () => resolve(Buffer.concat(chunks)));
  });
}

// Every accepted connection gets a number; a request records the one it came on.
let nextConnection = 1;

function requestEntry(req, body) {
  return {
    method: req.method,
    url: req.url,
    rawHeaders: req.rawHeaders,
    body: body.toString('base64'),
    connection: req.socket.quenloConnection || 0,
    at: Date.now(),
  };
}

function countConnections(list) {
  return new Set(list.map((e) => e.connection)).size;
}

// True when the request should still be answered after its delay: the client has not
// given up (a service that answers after the client's time-out has not accepted
// anything), and no reset came in between.
function stillWanted(res, lane, startedIn) {
  return startedIn === lane.generation && !res.destroyed && res.socket && !res.socket.destroyed;
}

function delayFor(settings, subject) {
  if (!settings.delayMs) return Promise.resolve();
  if (settings.delayWhen && !subject.includes(settings.delayWhen)) return Promise.resolve();
  return new Promise((resolve) => setTimeout(resolve, settings.delayMs));
}

function send(res, status, body, type) {
  const bytes = Buffer.isBuffer(body) ? body : Buffer.from(body, 'utf8');
  res.writeHead(status, { 'Content-Type': type || 'application/json', 'Content-Length': bytes.length });
  res.end(bytes);
}

// Bytes that are no JSON and no page: what a broken proxy or a crashed service sends.
const kGarbage = Buffer.from([0x3c, 0x68, 0x31, 0x3e, 0xff, 0xfe, 0x35, 0x30, 0x32, 0x20, 0xc3, 0x28, 0x7b, 0x7b]);

// --- test site -----------------------------------------------------------------------

const kValidPage = fs.readFileSync(path.join(__dirname, 'pages', 'valid.html'), 'utf8');
const kInvalidPage = fs.readFileSync(path.join(__dirname, 'pages', 'invalid.html'), 'utf8');

function servePage(req, res) {
  const url = new URL(req.url, `http://${kSiteName}`);
  if (keyFiles.has(url.pathname)) return send(res, 200, keyFiles.get(url.pathname), 'text/plain; charset=utf-8');
  // A text file nobody published is missing, as a key file not put up is.
  if (url.pathname.endsWith('.txt')) return send(res, 404, 'no such file', 'text/plain');
  const name = decodeURIComponent(url.pathname);
  if (name.startsWith('/sitemap/')) {
    const doc = sitemaps.get(name.slice('/sitemap/'.length));
    if (!doc) return send(res, 404, '<html><body>no such sitemap</body></html>', 'text/html');
    // ?delayMs=N: a slow sitemap, answered after N ms.
    const delayMs = Number(url.searchParams.get('delayMs') || 0);
    if (delayMs > 0) return setTimeout(() => send(res, 200, doc, 'application/xml'), delayMs);
    return send(res, 200, doc, 'application/xml');
  }
  if (name.startsWith('/missing')) return send(res, 404, '<html><body>404</body></html>', 'text/html');
  // The page's own address goes into its canonical link, as a real MIP page has it.
  const canonical = `http://${kSiteName}:${kSitePort}${url.pathname}${url.search}`;
  const page = (name.includes('invalid') ? kInvalidPage : kValidPage).replace('{{canonical}}', canonical);
  send(res, 200, page, 'text/html; charset=utf-8');
}

// --- validator -----------------------------------------------------------------------

function fetchPage(address) {
  return new Promise((resolve, reject) => {
    let target;
    try {
      target = new URL(address);
    } catch (e) {
      return reject(new Error('invalid url'));
    }
    // The validator only reads the test site: nothing else is reachable here.
    if (target.protocol !== 'http:' || target.hostname !== kSiteName) return reject(new Error('not the test site'));
    const req = http.get(
      { host: kHost, port: Number(target.port || 80), path: target.pathname + target.search,
        headers: { Host: target.host }, timeout: 5000 },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => {
          if (res.statusCode !== 200) return reject(new Error(`page answered ${res.statusCode}`));
          resolve(Buffer.concat(chunks).toString('utf8'));
        });
      });
    req.on('timeout', () => req.destroy(new Error('page timed out')));
    req.on('error', reject);
  });
}

// A request of a redirect loop, or one for a page under /fault/ while the service is
// told to fail: answered with the fault. True when it was. answered is called when a
// fault's good answer went out whole.
function servedAsFault(settings, req, res, subject, answered = () => {}) {
  if (isLoopRequest(req)) {
    lanes.get(kDefaultLane).record.loops += 1;
    loopAnswer(req, res);
    return true;
  }
  return Boolean(settings.fault) && subject.includes('/fault/') &&
         serveFault(settings.fault, req, res, { settings, answered });
}

async function serveValidator(req, res) {
  const body = await readBody(req);
  const entry = requestEntry(req, body);
  const started = process.hrtime.bigint();
  const pageUrl = new URLSearchParams(body.toString('latin1')).get('url') || '';
  // URLSearchParams decoded the percent escapes as Latin-1; the bytes are UTF-8.
  const address = Buffer.from(pageUrl, 'latin1').toString('utf8');
  const lane = laneOf(address);
  remember(lane.record.validator, entry);
  const settings = lane.config.validator;
  const startedIn = lane.generation;
  if (isLoopRequest(req)) return servedAsFault(settings, req, res, '');
  if (req.method !== 'POST' || !req.url.startsWith('/validator/validate')) {
    return send(res, 404, '{"status":404}');
  }
  entry.pageUrl = address;
  if (servedAsFault(settings, req, res, address)) return;
  await delayFor(settings, address);
  if (!stillWanted(res, lane, startedIn)) return res.destroy();
  if (settings.mode === 'garbage') return send(res, 200, kGarbage, 'text/html');
  if (settings.mode === 'error') return send(res, 500, '{"status":500,"message":"internal error"}');
  if (settings.mode === 'instant' || settings.mode === 'byname') {
    entry.serviceNs = Number(process.hrtime.bigint() - started);
    if (settings.mode === 'byname' && address.includes('invalid')) {
      return send(res, 200, JSON.stringify([{ code: '06200101', message: 'invalid page', url: address }]));
    }
    return send(res, 200, '[]');
  }
  let answer;
  try {
    answer = JSON.stringify(validator.validate(await fetchPage(address)));
  } catch (e) {
    answer = JSON.stringify([{ code: '000', message: `页面获取失败: ${e.message}`, url: address }]);
  }
  entry.serviceNs = Number(process.hrtime.bigint() - started);
  send(res, 200, answer);
}

// --- push endpoint -------------------------------------------------------------------

async function servePush(req, res) {
  const body = await readBody(req);
  const entry = requestEntry(req, body);
  const started = process.hrtime.bigint();
  const text = body.toString('utf8');
  const lane = laneOf(text);
  const record = lane.record;
  remember(record.push, entry);
  // Pushes being served at once: from the request's arrival until its answer is gone.
  record.pushInFlight += 1;
  record.pushMostInFlight = Math.max(record.pushMostInFlight, record.pushInFlight);
  res.once('close', () => { record.pushInFlight -= 1; });
  const settings = lane.config.push;
  const url = new URL(req.url, 'http://push.quenlo.test');
  const startedIn = lane.generation;
  // A fault's good answer accepts the push's lines once it went out whole.
  const acceptAll = () => {
    if (startedIn !== lane.generation) return;
    for (const line of text.split(/\r?\n/).filter((l) => l.length > 0)) remember(record.accepted, line);
  };
  if (servedAsFault(settings, req, res, text, acceptAll)) return;
  await delayFor(settings, text);
  if (!stillWanted(res, lane, startedIn)) return res.destroy();
  if (settings.mode === 'garbage') return send(res, 200, kGarbage, 'text/html');
  if (req.method !== 'POST' || url.pathname !== '/urls') return send(res, 404, '{"error":404,"message":"not found"}');
  if (url.searchParams.get('site') !== settings.site) {
    return send(res, 401, '{"error":401,"message":"site init fail"}');
  }
  if (url.searchParams.get('token') !== settings.token) {
    return send(res, 401, '{"error":401,"message":"token is not valid"}');
  }
  const lines = text.split(/\r?\n/).filter((l) => l.length > 0);
  if (lines.length === 0) return send(res, 400, '{"error":400,"message":"empty content"}');
  if (settings.quota <= 0) {
    return send(res, 400, '{"error":400,"message":"over mip quota, current mip remain is 0"}');
  }
  // Lines of another site are named after the success count; they are not accepted.
  const notSameSite = lines.filter((l) => !l.startsWith(settings.site + '/'));
  const accepted = lines.filter((l) => l.startsWith(settings.site + '/')).slice(0, settings.quota);
  settings.quota -= accepted.length;
  const run = url.searchParams.get('run') || '';
  for (const line of accepted) {
    remember(record.accepted, line);
    remember(record.acceptedBy, run);
  }
  entry.serviceNs = Number(process.hrtime.bigint() - started);
  if (notSameSite.length > 0) {
    return send(res, 200, JSON.stringify({ success: accepted.length, remain: settings.quota,
                                           not_same_site: notSameSite }));
  }
  const remain = settings.sendRemain ? { remain: settings.quota } : {};
  sendAccepted(res, settings, JSON.stringify({ ...remain, success: accepted.length }), () => {
    for (const line of accepted) {
      remember(record.answered, line);
      remember(record.answeredBy, run);
    }
  });
}

// The answer to an accepted push, whole or as the settings break it; whole() is called
// once all of it has gone out.
function sendAccepted(res, settings, body, whole) {
  const bytes = Buffer.from(body, 'utf8');
  if (settings.answer === 'cut') {
    res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': bytes.length + 100 });
    res.write(bytes);
    return setTimeout(() => res.destroy(), 20);
  }
  res.once('finish', whole);
  if (settings.answer !== 'trickle') {
    res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': bytes.length });
    return res.end(bytes);
  }
  res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': bytes.length });
  let at = 0;
  const next = () => {
    if (res.destroyed) return;
    if (at >= bytes.length) return res.end();
    res.write(bytes.subarray(at, at + 1));
    at += 1;
    setTimeout(next, Number(settings.trickleMs) || 50);
  };
  next();
}

// --- IndexNow endpoint ---------------------------------------------------------------

const kIndexNowKey = /^[A-Za-z0-9-]{8,128}$/;
const kIndexNowMostUrls = 10000;

// The key file's bytes (only the test site is reachable), or null when it could not be had.
function fetchKeyFile(address) {
  return new Promise((resolve) => {
    let target;
    try {
      target = new URL(address);
    } catch (e) {
      return resolve(null);
    }
    if (target.protocol !== 'http:' || target.hostname !== kSiteName) return resolve(null);
    const req = http.get({ host: kHost, port: Number(target.port || 80), path: target.pathname + target.search,
                           headers: { Host: target.host }, timeout: 5000 }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve(res.statusCode === 200 ? Buffer.concat(chunks) : null));
    });
    req.on('timeout', () => req.destroy(new Error('key file timed out')));
    req.on('error', () => resolve(null));
  });
}

function keyFileHolds(bytes, key) {
  let text = bytes.toString('utf8');
  if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
  return text.trim() === key;
}

// Why the submission breaks the protocol, as [status, reason], or null when it is sound.
function indexNowShape(req, body) {
  if (req.method !== 'POST') return [405, 'method'];
  const type = String(req.headers['content-type'] || '').toLowerCase().replace(/\s+/g, '');
  if (type !== 'application/json;charset=utf-8') return [400, `content type ${req.headers['content-type']}`];
  let json;
  try {
    json = JSON.parse(body.toString('utf8'));
  } catch (e) {
    return [400, 'not json'];
  }
  if (!json || typeof json !== 'object' || Array.isArray(json)) return [400, 'not an object'];
  const known = new Set(['host', 'key', 'keyLocation', 'urlList']);
  const unknown = Object.keys(json).filter((k) => !known.has(k));
  if (unknown.length) return [400, `unknown members ${unknown.join(',')}`];
  if (typeof json.host !== 'string' || !json.host) return [400, 'host'];
  if (typeof json.key !== 'string' || !kIndexNowKey.test(json.key)) return [400, 'key'];
  if (json.keyLocation !== undefined && typeof json.keyLocation !== 'string') return [400, 'keyLocation'];
  if (!Array.isArray(json.urlList) || json.urlList.length === 0) return [400, 'urlList'];
  if (json.urlList.length > kIndexNowMostUrls) return [413, `${json.urlList.length} urls`];
  for (const u of json.urlList) {
    let parsed;
    try {
      parsed = new URL(u);
    } catch (e) {
      return [400, `not a url: ${u}`];
    }
    if (typeof u !== 'string' || parsed.host.toLowerCase() !== json.host.toLowerCase()) {
      return [422, `not of the host: ${u}`];
    }
  }
  return null;
}

async function serveIndexNow(req, res) {
  const body = await readBody(req);
  const text = body.toString('utf8');
  const lane = laneOf(text);
  const record = lane.record;
  const settings = lane.config.indexnow;
  const startedIn = lane.generation;
  const entry = { method: req.method, url: req.url, contentType: req.headers['content-type'] || '', body: text,
                  connection: req.socket.quenloConnection || 0, at: Date.now(), status: 0, reason: '' };
  remember(record.indexnow, entry);
  const answer = (status, reason, headers = {}) => {
    entry.status = status;
    entry.reason = reason;
    res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(reason),
                            ...headers });
    res.end(reason);
  };
  if (new URL(req.url, 'http://indexnow').pathname !== '/indexnow') return answer(404, 'not found');
  const wrong = indexNowShape(req, body);
  if (wrong) return answer(wrong[0], wrong[1]);
  const json = JSON.parse(text);
  await delayFor(settings, text);
  if (!stillWanted(res, lane, startedIn)) return res.destroy();
  const status = Number(settings.status);
  const configured = status !== 200 && (Number(settings.times) === 0 || record.indexnowAnswered < Number(settings.times));
  if (configured && status !== 202) {
    record.indexnowAnswered += 1;
    return answer(status, 'configured', settings.retryAfter !== '' ? { 'Retry-After': String(settings.retryAfter) } : {});
  }
  if (settings.checkKeyFile) {
    const scheme = new URL(json.urlList[0]).protocol.replace(':', '');
    const address = json.keyLocation || `${scheme}://${json.host}/${json.key}.txt`;
    if (json.keyLocation) {
      const location = new URL(json.keyLocation);
      const folder = location.origin.toLowerCase() + location.pathname.slice(0, location.pathname.lastIndexOf('/') + 1);
      const outside = json.urlList.find((u) => {
        const p = new URL(u);
        return !(p.origin.toLowerCase() + p.pathname).startsWith(folder);
      });
      if (outside) return answer(422, `not under the key location: ${outside}`);
    }
    const file = await fetchKeyFile(address);
    if (!file) return answer(403, `no key file at ${address}`);
    if (!keyFileHolds(file, json.key)) return answer(403, `the key file at ${address} holds another key`);
  }
  if (startedIn !== lane.generation) return res.destroy();
  if (configured) record.indexnowAnswered += 1;
  for (const u of json.urlList) remember(record.indexnowAccepted, { host: json.host, url: u });
  answer(configured ? 202 : 200, configured ? 'Accepted' : 'OK');
}

// --- listeners -----------------------------------------------------------------------

function handler(fn) {
  return (req, res) => {
    Promise.resolve(fn(req, res)).catch((e) => {
      if (!res.headersSent) send(res, 500, JSON.stringify({ error: String(e) }));
    });
  };
}

// The test certificate, read at the start.
let serverTls = null;

const services = {
  validator: { server: null, port: kValidatorPort, listening: false,
               make: () => https.createServer(serverTls, handler(serveValidator)) },
  push: { server: null, port: kPushPort, listening: false, make: () => http.createServer(handler(servePush)) },
  pushTls: { server: null, port: kPushTlsPort, listening: false,
             make: () => https.createServer(serverTls, handler(servePush)) },
  indexnow: { server: null, port: kIndexNowPort, listening: false,
              make: () => http.createServer(handler(serveIndexNow)) },
  indexnowTls: { server: null, port: kIndexNowTlsPort, listening: false,
                 make: () => https.createServer(serverTls, handler(serveIndexNow)) },
};
// The settings each listener follows: both push listeners are the one endpoint, and
// both IndexNow listeners.
const settingsOf = { validator: 'validator', push: 'push', pushTls: 'push', indexnow: 'indexnow',
                     indexnowTls: 'indexnow' };

const sockets = { validator: new Set(), push: new Set(), pushTls: new Set(), indexnow: new Set(),
                  indexnowTls: new Set() };

function listen(name) {
  const s = services[name];
  if (s.listening) return Promise.resolve();
  s.server = s.make();
  // A TLS server's requests come on the TLS socket, made after 'connection'. A
  // connection that ends without carrying a request leaves no record: the log says so,
  // with its number, its age and how it ended.
  const secure = s.server instanceof https.Server;
  s.server.on(secure ? 'secureConnection' : 'connection', (socket) => {
    socket.quenloConnection = nextConnection++;
    socket.quenloRequests = 0;
    const opened = Date.now();
    socket.on('close', (hadError) => {
      if (socket.quenloRequests > 0) return;
      console.error(`${name}: connection ${socket.quenloConnection} closed after ${Date.now() - opened} ms ` +
                    `without a request${hadError ? ', with an error' : ''}`);
    });
  });
  s.server.on('request', (req) => { req.socket.quenloRequests += 1; });
  s.server.on('connection', (socket) => {
    sockets[name].add(socket);
    socket.on('close', () => sockets[name].delete(socket));
  });
  // A connection dropped before its request was read leaves no record: the log says why.
  s.server.on('tlsClientError', (e) => console.error(`${name}: TLS connection dropped: ${e.code || ''} ${e.message}`));
  s.server.on('clientError', (e, socket) => {
    console.error(`${name}: request not read on connection ${socket.quenloConnection || '?'} ` +
                  `after ${socket.quenloRequests ?? '?'} requests: ${e.code || ''} ${e.message}`);
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    s.server.once('error', reject);
    s.server.listen(s.port, kHost, () => {
      s.listening = true;
      resolve();
    });
  });
}

// A service that is down refuses connections: its port is closed, open ones are cut.
function close(name) {
  const s = services[name];
  if (!s.listening) return Promise.resolve();
  s.listening = false;
  for (const socket of sockets[name]) socket.destroy();
  return new Promise((resolve) => s.server.close(() => resolve()));
}

async function applyListening() {
  const config = lanes.get(kDefaultLane).config;
  for (const name of Object.keys(services)) {
    if (config[settingsOf[name]].mode === 'down') await close(name);
    else await listen(name);
  }
}

function merge(target, source) {
  for (const [k, v] of Object.entries(source || {})) {
    if (v && typeof v === 'object' && !Array.isArray(v)) merge(target[k], v);
    else target[k] = v;
  }
}

// Settings for a lane other than the default may not take a service down: that would
// close the port under every lane.
function mergeInto(laneName, lane, settings) {
  const wanted = defaultConfig();
  merge(wanted, lane.config);
  merge(wanted, settings);
  if (laneName !== kDefaultLane && (wanted.validator.mode === 'down' || wanted.push.mode === 'down')) {
    return false;
  }
  lane.config = wanted;
  return true;
}

async function serveControl(req, res) {
  const body = await readBody(req);
  const url = new URL(req.url, 'http://control');
  const laneName = url.searchParams.get('lane') || kDefaultLane;
  if (laneName !== kDefaultLane && !kLaneName.test(laneName)) return send(res, 400, '{"error":"bad lane"}');
  const lane = laneNamed(laneName);
  if (req.method === 'POST' && (url.pathname === '/reset' || url.pathname === '/config')) {
    const settings = body.length ? JSON.parse(body.toString('utf8')) : {};
    if (url.pathname === '/reset') {
      lane.config = defaultConfig();
      lane.record = emptyRecord();
      lane.generation += 1;
    }
    if (!mergeInto(laneName, lane, settings)) return send(res, 400, '{"error":"a lane cannot take a service down"}');
    await applyListening();
    return send(res, 200, JSON.stringify(lane.config));
  }
  const record = lane.record;
  if (req.method === 'GET' && url.pathname === '/record') return send(res, 200, JSON.stringify(record));
  // The accepted URLs alone, each followed by CR LF: comparable byte for byte with success.txt.
  if (req.method === 'GET' && url.pathname === '/accepted') {
    return send(res, 200, Buffer.from(record.accepted.map((u) => u + '\r\n').join(''), 'utf8'), 'text/plain');
  }
  // Those of them whose answer went out whole, in the same form.
  if (req.method === 'GET' && url.pathname === '/answered') {
    return send(res, 200, Buffer.from(record.answered.map((u) => u + '\r\n').join(''), 'utf8'), 'text/plain');
  }
  // Both with the run each came from: "run<TAB>url" lines.
  if (req.method === 'GET' && (url.pathname === '/accepted-by-run' || url.pathname === '/answered-by-run')) {
    const [urls, runs] = url.pathname === '/accepted-by-run' ? [record.accepted, record.acceptedBy]
                                                             : [record.answered, record.answeredBy];
    return send(res, 200, Buffer.from(urls.map((u, i) => `${runs[i]}\t${u}\r\n`).join(''), 'utf8'), 'text/plain');
  }
  // The URLs IndexNow accepted, each followed by CR LF: comparable with indexnow.txt.
  if (req.method === 'GET' && url.pathname === '/indexnow-accepted') {
    const lines = record.indexnowAccepted.map((a) => a.url + '\r\n').join('');
    return send(res, 200, Buffer.from(lines, 'utf8'), 'text/plain');
  }
  // The IndexNow requests: how many, each one's status (and why a check refused it), and
  // the accepted URLs by host.
  if (req.method === 'GET' && url.pathname === '/indexnow-record') {
    const byHost = {};
    for (const a of record.indexnowAccepted) (byHost[a.host] = byHost[a.host] || []).push(a.url);
    const requests = record.indexnow.map((e) => ({ status: e.status, reason: e.reason, contentType: e.contentType,
                                                   urls: (() => { try { return JSON.parse(e.body).urlList.length; }
                                                                  catch (x) { return 0; } })() }));
    return send(res, 200, JSON.stringify({ requests: record.indexnow.length, answers: requests, byHost }));
  }
  if (req.method === 'PUT' && url.pathname.startsWith('/keyfile/')) {
    keyFiles.set(url.pathname.slice('/keyfile'.length), body);
    return send(res, 200, '{}');
  }
  if (req.method === 'DELETE' && url.pathname.startsWith('/keyfile/')) {
    keyFiles.delete(url.pathname.slice('/keyfile'.length));
    return send(res, 200, '{}');
  }
  if (req.method === 'GET' && url.pathname === '/counts') {
    return send(res, 200, JSON.stringify({ validator: record.validator.length, push: record.push.length,
                                           indexnow: record.indexnow.length,
                                           indexnowAccepted: record.indexnowAccepted.length,
                                           accepted: record.accepted.length,
                                           validatorConnections: countConnections(record.validator),
                                           pushConnections: countConnections(record.push), loops: record.loops,
                                           pushMostInFlight: record.pushMostInFlight }));
  }
  if (req.method === 'PUT' && url.pathname.startsWith('/sitemap/')) {
    sitemaps.set(url.pathname.slice('/sitemap/'.length), body);
    return send(res, 200, '{}');
  }
  if (req.method === 'POST' && url.pathname === '/stop') {
    send(res, 200, '{}');
    return setTimeout(stopAll, 50);
  }
  send(res, 404, '{}');
}

// Ends every service of the process (POST /stop); set by start.
let stopAll = () => {};

function listenOnce(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, kHost, resolve);
  });
}

// Resolves once the control port, the site and every service listen.
async function start({ testca, stop }) {
  serverTls = { key: fs.readFileSync(path.join(testca, 'server.key')),
                cert: fs.readFileSync(path.join(testca, 'server.crt')) };
  stopAll = stop;
  await Promise.all([listenOnce(http.createServer(handler(serveControl)), kControlPort),
                     listenOnce(http.createServer(handler(servePage)), kSitePort), applyListening()]);
}

module.exports = { start };
