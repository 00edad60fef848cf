// The sitemap documents of the intake tests, over HTTP (18100) and HTTPS (18101; 18102
// with a certificate no one vouches for), on 127.0.0.1 only, and small sites with their
// robots.txt on ports of their own (SITES below). Every request is recorded with the
// port it came to and the connection it came on; GET /requests on any port lists them
// all as JSON. Under /gate/ the children of an index are held, so that tests see how
// many the client fetches at once and can cancel while some are in flight; /trickle/
// sends a document a piece at a time, on the test's word or for ever; /bench/ serves
// large indexes and a large robots.txt for the benchmark; documents past the sitemap
// protocol's 50 MB are there for its limit. One of the services of peers.js.
'use strict';
const http = require('http');
const https = require('https');
const fs = require('fs');
const zlib = require('zlib');

const HTTP_PORT = 18100;
const HTTPS_PORT = 18101;
const UNTRUSTED_PORT = 18102;
const SITE = 'http://site.quenlo.test';

const requests = [];
let connections = 0;

function urlset(locs) {
  return '<?xml version="1.0" encoding="UTF-8"?>\n' +
    '<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">\n' +
    locs.map((l) => `  <url>\n    <loc>${l}</loc>\n  </url>\n`).join('') + '</urlset>\n';
}
function index(locs) {
  return '<?xml version="1.0" encoding="UTF-8"?>\n' +
    '<sitemapindex xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">\n' +
    locs.map((l) => `  <sitemap><loc>${l}</loc></sitemap>\n`).join('') + '</sitemapindex>\n';
}
function utf16(text, bigEndian) {
  const le = Buffer.from('\ufeff' + text, 'utf16le');
  if (!bigEndian) return le;
  const be = Buffer.alloc(le.length);
  for (let i = 0; i + 1 < le.length; i += 2) { be[i] = le[i + 1]; be[i + 1] = le[i]; }
  return be;
}
// GBK bytes of the few Chinese characters the tests use (Node has no GBK encoder).
const GBK = { '中': [0xD6, 0xD0], '文': [0xCE, 0xC4] };
function gbk(text) {
  const out = [];
  for (const ch of text) {
    if (GBK[ch]) out.push(...GBK[ch]); else out.push(ch.charCodeAt(0));
  }
  return Buffer.from(out);
}

let bigCache = null;
function big() {
  if (!bigCache) {
    const parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">\n'];
    for (let i = 0; i < 100000; i++) {
      parts.push(`<url><loc>${SITE}/articles/page-${String(i).padStart(6, '0')}.html</loc>` +
        `<lastmod>2026-12-20T04:00:00+08:00</lastmod></url>\n`);
    }
    parts.push('</urlset>\n');
    bigCache = Buffer.from(parts.join(''));
  }
  return bigCache;
}

const three = urlset([`${SITE}/1.html`, `${SITE}/2.html`, `${SITE}/3.html`]);

// The sitemap protocol's limit for one document, uncompressed.
const SITEMAP_LIMIT = 50 * 1024 * 1024;
// A sitemap of locations that is `size` bytes long exactly (whitespace fills the end).
function sitemapOfSize(size) {
  const entry = `<url><loc>${SITE}/past/limit.html</loc></url>\n`;
  const head = '<?xml version="1.0" encoding="UTF-8"?>\n<urlset>\n';
  const tail = '</urlset>\n';
  const count = Math.floor((size - head.length - tail.length) / entry.length);
  const fill = size - head.length - tail.length - count * entry.length;
  return Buffer.from(head + entry.repeat(count) + ' '.repeat(fill) + tail);
}
// Made on first use: a gzip file that inflates to one byte past the limit.
let pastLimitGzip = null;
function pastLimitGzipped() {
  if (!pastLimitGzip) pastLimitGzip = zlib.gzipSync(sitemapOfSize(SITEMAP_LIMIT + 1));
  return pastLimitGzip;
}

// path -> [status, headers, body]
function route(path, secure) {
  const xml = { 'Content-Type': 'application/xml' };
  const self = secure ? `https://sitemap.quenlo.test:${HTTPS_PORT}` : `http://sitemap.quenlo.test:${HTTP_PORT}`;
  switch (path) {
    case '/three.xml': return [200, xml, three];
    case '/multiline.xml':
      return [200, xml, '<urlset>\n<url><loc>\n      http://site.quenlo.test/a\n      b.html\n    </loc></url>\n</urlset>'];
    case '/upper.xml':
      return [200, xml, '<URLSET><URL><LOC>http://site.quenlo.test/U1</LOC></URL><url><Loc>http://site.quenlo.test/U2</lOC></url></URLSET>'];
    case '/entity.xml':
      return [200, xml, urlset(['http://site.quenlo.test/a?x=1&amp;y=2', 'http://site.quenlo.test/&lt;&gt;&quot;&apos;',
        'http://site.quenlo.test/&#20013;&#x6587;', '<![CDATA[http://site.quenlo.test/c?p=1&q=2]]>',
        '  <![CDATA[ http://site.quenlo.test/d ]]>  ', 'http://site.quenlo.test/&unknown;&amp'])];
    case '/empty-loc.xml':
      return [200, xml, urlset(['', `${SITE}/kept.html`, '   \n  ', '<![CDATA[]]>'])];
    case '/unclosed.xml':
      return [200, xml, '<urlset><url><loc>http://site.quenlo.test/1</url>\n<url><loc>http://site.quenlo.test/2</loc></url>\n<url><loc>http://site.quenlo.test/3</url></urlset>'];
    case '/truncated.xml':
      return [200, xml, '<urlset><url><loc>http://site.quenlo.test/1</loc></url><url><loc>http://site.quenlo.test/2</lo'];
    case '/zero.xml':
      return [200, xml, Buffer.concat([Buffer.from(urlset([`${SITE}/before.html`])), Buffer.from([0]),
        Buffer.from(urlset([`${SITE}/after.html`]))])];
    case '/missing.xml':
      return [404, { 'Content-Type': 'text/html' }, `<html><loc>${SITE}/not-a-row</loc></html>`];
    case '/server-error.xml': return [500, { 'Content-Type': 'text/plain' }, 'boom'];
    case '/redirect.xml': return [302, { Location: '/three.xml' }, ''];
    case '/redirect-https.xml': return [302, { Location: `https://sitemap.quenlo.test:${HTTPS_PORT}/three.xml` }, ''];
    case '/utf8bom.xml':
      return [200, xml, Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]),
        Buffer.from(urlset(['http://site.quenlo.test/中文/页面.html', 'http://site.quenlo.test/smile-😀']))])];
    case '/utf8.xml': return [200, xml, urlset(['http://site.quenlo.test/中文.html'])];
    case '/utf16le.xml':
      return [200, xml, utf16(urlset(['http://site.quenlo.test/中文-le', `${SITE}/2-le`]).replace('UTF-8', 'UTF-16'), false)];
    case '/utf16be.xml':
      return [200, xml, utf16(urlset(['http://site.quenlo.test/中文-be']).replace('UTF-8', 'UTF-16'), true)];
    case '/gbk.xml':
      return [200, xml, gbk('<?xml version="1.0" encoding="GBK"?><urlset><url><loc>http://site.quenlo.test/中文</loc></url></urlset>')];
    case '/sitemap.xml.gz': return [200, { 'Content-Type': 'application/gzip' }, zlib.gzipSync(three)];
    case '/gzip-body': return [200, xml, zlib.gzipSync(urlset([`${SITE}/gz-1`, `${SITE}/gz-2`]))];
    case '/truncated.xml.gz': {
      const packed = zlib.gzipSync(urlset(Array.from({ length: 50 }, (_, i) => `${SITE}/t-${i}.html`)), { level: 0 });
      return [200, xml, packed.subarray(0, 300)];
    }
    case '/broken.xml.gz': return [200, xml, Buffer.from([0x1F, 0x8B, 0x08, 0x00, 0x01, 0x02, 0x03])];
    case '/index.xml':
      return [200, xml, index([`${self}/child-a.xml`, `${self}/missing.xml`, `${self}/child-b.xml.gz`])];
    case '/child-a.xml': return [200, xml, urlset([`${SITE}/a1`, `${SITE}/a2`])];
    case '/child-b.xml.gz': return [200, xml, zlib.gzipSync(urlset([`${SITE}/b1`]))];
    // An index whose children pass the limit: gzip inflating one byte past it, plain
    // one byte past it (with its length), beside a child that is fine.
    case '/past-limit-index.xml':
      return [200, xml, index([`${self}/past-limit.xml.gz`, `${self}/child-a.xml`, `${self}/past-limit.xml`])];
    case '/past-limit.xml.gz': return [200, { 'Content-Type': 'application/gzip' }, pastLimitGzipped()];
    case '/self-index.xml': return [200, xml, index([`${self}/self-index.xml`])];
    case '/html': return [200, { 'Content-Type': 'text/html' }, '<html><body>Not found</body></html>'];
    case '/empty': return [200, xml, ''];
    case '/big.xml': return [200, xml, big()];  // 100,000 locations, about 12 MB
    default: return [404, { 'Content-Type': 'text/plain' }, 'no such document'];
  }
}

function self(secure) {
  return secure ? `https://sitemap.quenlo.test:${HTTPS_PORT}` : `http://sitemap.quenlo.test:${HTTP_PORT}`;
}

// Documents that end before their length: 200 bytes of a sitemap (or of its gzip form)
// under a Content-Length of 1000, then the connection is cut ("cut") or ended cleanly
// ("ends-early"). Each 200 bytes hold at least one whole location. True when path is one.
const kCutSent = 200;
const kCutPromised = 1000;
function cutShort(path, res, selfUrl) {
  const many = urlset(Array.from({ length: 50 }, (_, i) => `${SITE}/cut-${i}.html`));
  const docs = {
    '/cut.xml': Buffer.from(many),
    '/ends-early.xml': Buffer.from(many),
    '/cut.xml.gz': zlib.gzipSync(many, { level: 0 }),
    '/cut-child.xml': Buffer.from(many),
    '/cut-child.xml.gz': zlib.gzipSync(many, { level: 0 }),
  };
  if (path === '/cut-index.xml') {
    const body = Buffer.from(index([`${selfUrl}/child-a.xml`, `${selfUrl}/cut-child.xml`, `${selfUrl}/cut-child.xml.gz`]));
    res.writeHead(200, { 'Content-Type': 'application/xml', 'Content-Length': body.length });
    res.end(body);
    return true;
  }
  const doc = docs[path];
  if (!doc) return false;
  res.writeHead(200, { 'Content-Type': 'application/xml', 'Content-Length': kCutPromised });
  res.write(doc.subarray(0, kCutSent));
  if (path === '/ends-early.xml') res.socket.end();
  else setTimeout(() => res.socket.destroy(), 50);
  return true;
}


// --- Held children: /gate/KEY/index.xml?children=N lists N children under /gate/KEY/.
// A child's answer waits: with a KEY starting "four", until four children are waiting,
// which are then answered together; otherwise until GET /gate/KEY/release. Once
// released, a gate answers at once. GET /gate/KEY/state tells what the gate saw.
const gates = new Map();
function gate(key) {
  if (!gates.has(key)) gates.set(key, { inFlight: 0, maxInFlight: 0, held: [], released: false, children: [] });
  return gates.get(key);
}
function answerChild(res, key, name) {
  const xml = urlset([`${SITE}/gate/${key}/${name}-a`, `${SITE}/gate/${key}/${name}-b`]);
  res.writeHead(200, { 'Content-Type': 'application/xml', 'Content-Length': Buffer.byteLength(xml) });
  res.end(xml);
}
function serveGate(req, res, path, self, conn) {
  const [, , key, name] = path.split('/');
  const g = gate(key);
  if (name === 'index.xml') {
    const n = Number(new URL(req.url, 'http://x').searchParams.get('children') || 8);
    const body = index(Array.from({ length: n }, (_, i) => `${self}/gate/${key}/child-${i}.xml`));
    res.writeHead(200, { 'Content-Type': 'application/xml', 'Content-Length': Buffer.byteLength(body) });
    res.end(body);
    return;
  }
  if (name === 'state') {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ inFlight: g.inFlight, maxInFlight: g.maxInFlight, held: g.held.length,
      children: g.children }));
    return;
  }
  if (name === 'release') {
    g.released = true;
    const held = g.held.splice(0);
    held.forEach((f) => f());
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end('released');
    return;
  }
  const child = name.replace(/\.xml$/, '');
  g.children.push({ name: child, conn });
  g.inFlight++;
  g.maxInFlight = Math.max(g.maxInFlight, g.inFlight);
  let done = false;
  const finish = () => { if (!done) { done = true; g.inFlight--; } };
  res.on('close', finish);
  const answer = () => { finish(); answerChild(res, key, child); };
  if (g.released) { answer(); return; }
  g.held.push(answer);
  if (key.startsWith('four') && g.held.length === 4) g.held.splice(0).forEach((f) => f());
}

// --- A document sent a piece at a time: /trickle/KEY.xml sends its start and one entry,
// and one more entry for each GET /trickle/KEY/more (?pad=N puts N bytes of comment
// before it); it never ends by itself (GET /trickle/KEY/end ends it). With
// ?everyMs=N it sends one more entry every N ms by itself, for ever. GET
// /trickle/KEY/state tells how many entries went out and whether the client closed the
// connection before the end.
const trickles = new Map();
function serveTrickle(req, res, path) {
  const [, , name, action] = path.split('/');
  const key = name.replace(/\.xml$/, '');
  if (!trickles.has(key)) trickles.set(key, { sent: 0, ended: false, closedEarly: false, res: null });
  const t = trickles.get(key);
  const reply = (body) => { res.writeHead(200, { 'Content-Type': 'application/json' }); res.end(JSON.stringify(body)); };
  if (action === 'state') { reply({ sent: t.sent, ended: t.ended, closedEarly: t.closedEarly }); return; }
  if (action === 'more' || action === 'end') {
    if (t.res && !t.ended) {
      const pad = Number(new URL(req.url, 'http://x').searchParams.get('pad') || 0);
      if (pad > 0) t.res.write(`<!--${'-'.repeat(Math.max(pad - 7, 0))}-->`);
      t.res.write(`<url><loc>${SITE}/trickle/${key}/${t.sent++}</loc></url>`);
      if (action === 'end') { t.ended = true; t.res.end('</urlset>'); }
    }
    reply({ sent: t.sent });
    return;
  }
  t.res = res;
  const everyMs = Number(new URL(req.url, 'http://x').searchParams.get('everyMs') || 0);
  const timer = everyMs > 0 ? setInterval(() => res.write(`<url><loc>${SITE}/trickle/${key}/${t.sent++}</loc></url>`),
                                          everyMs) : null;
  res.on('close', () => {
    if (timer) clearInterval(timer);
    if (!t.ended) t.closedEarly = true;
  });
  res.writeHead(200, { 'Content-Type': 'application/xml' });
  res.write('<?xml version="1.0"?><urlset>');
  res.write(`<url><loc>${SITE}/trickle/${key}/${t.sent++}</loc></url>`);
}

// --- Large indexes for the benchmark: /bench/index-N.xml?locs=M lists N children of M
// locations each, addressed through whatever host and port the index was asked on; the
// children are plain with their length, or with &gzip=1 gzip-compressed, or with
// &chunked=1 sent without a length, in pieces of a megabyte; with &bare=1 their entries
// hold the location alone (more locations to the megabyte).
const benchCache = new Map();
function benchChild(n, locs, bare) {
  const cacheKey = `${n}/${locs}/${bare}`;
  if (!benchCache.has(cacheKey)) {
    const parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">\n'];
    const lastmod = bare ? '' : '<lastmod>2026-12-20T04:00:00+08:00</lastmod>';
    for (let i = 0; i < locs; i++) {
      parts.push(`<url><loc>${SITE}/bench/${n}/page-${String(i).padStart(6, '0')}.html</loc>${lastmod}</url>\n`);
    }
    parts.push('</urlset>\n');
    benchCache.set(cacheKey, Buffer.from(parts.join('')));
  }
  return benchCache.get(cacheKey);
}
const benchGzipCache = new Map();
function serveBench(req, res, path, self) {
  const url = new URL(req.url, 'http://x');
  const locs = Number(url.searchParams.get('locs') || 2000);
  const gzip = url.searchParams.get('gzip') === '1';
  const chunked = url.searchParams.get('chunked') === '1';
  const bare = url.searchParams.get('bare') === '1';
  let m = /^\/bench\/index-(\d+)\.xml$/.exec(path);
  let body;
  if (m) {
    const kind = (gzip ? '&gzip=1' : '') + (chunked ? '&chunked=1' : '') + (bare ? '&bare=1' : '');
    body = Buffer.from(index(Array.from({ length: Number(m[1]) },
      (_, i) => `${self}/bench/child-${i}.xml?locs=${locs}${kind.replace(/&/g, '&amp;')}`)));
  } else if ((m = /^\/bench\/child-(\d+)\.xml$/.exec(path))) {
    body = benchChild(m[1], locs, bare);
    if (gzip) {
      const key = `${m[1]}/${locs}/${bare}`;
      if (!benchGzipCache.has(key)) benchGzipCache.set(key, zlib.gzipSync(body));
      body = benchGzipCache.get(key);
    }
  } else {
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('no such document');
    return;
  }
  if (!chunked) {
    res.writeHead(200, { 'Content-Type': 'application/xml', 'Content-Length': body.length });
    res.end(body);
    return;
  }
  res.writeHead(200, { 'Content-Type': 'application/xml' });
  let at = 0;
  const more = () => {
    while (at < body.length) {
      const piece = body.subarray(at, at + (1 << 20));
      at += piece.length;
      if (!res.write(piece)) { res.once('drain', more); return; }
    }
    res.end();
  };
  more();
}

// The part of a robots.txt that is read.
const ROBOTS_LIMIT = 500 * 1024;
// A robots.txt of 600 KiB: comment lines around three Sitemap lines, the second of which
// the 500 KiB cut goes through (its start before the cut, its end after it).
function robotsPastTheCut() {
  const comment = '# ' + 'padding '.repeat(12) + '\n';
  let text = 'User-agent: *\nSitemap: SELF/before.xml\n';
  const across = 'Sitemap: SELF/across.xml\n';
  // SELF becomes "http://sitemap.quenlo.test:18108" (32 bytes for its 4); only the
  // Sitemap lines hold it.
  let selfs = 1;
  const grown = (t) => t.length + 28 * selfs;
  while (grown(text) + comment.length < ROBOTS_LIMIT - 10) text += comment;
  text += ' '.repeat(ROBOTS_LIMIT - 10 - grown(text)) + '\n' + across;
  selfs += 1;
  while (grown(text) < 600 * 1024) text += comment;
  return text + 'Sitemap: SELF/after.xml\n';
}

// 80,000 Sitemap lines of 64 bytes or more, naming /a.xml and /b.xml in turn, padded with
// a comment: 5 MB.
function robotsOfDuplicates() {
  const lines = [];
  for (let i = 0; i < 80000; i++) {
    const line = `Sitemap: SELF/${i % 2 === 0 ? 'a' : 'b'}.xml # `;
    lines.push(line + 'd'.repeat(Math.max(64 - line.length, 0)) + '\n');
  }
  return lines.join('');
}

// --- Sites: each a port of its own, its documents by path; SELF stands for the site's
// own scheme, host and port as the request named them.
const SITES = {
  // robots.txt names two sitemaps (one of them an index, one named twice, one relative);
  // /sitemap.xml is there too and must not be asked for. Also over HTTPS on 18107.
  two: {
    '/robots.txt': 'User-agent: *\nDisallow: /private/\n# Sitemap: SELF/commented.xml\n' +
      'SITEMAP: SELF/first.xml\r\nsitemap : /second-index.xml   # the index\r\n' +
      'Sitemap: SELF/first.xml\n',
    '/first.xml': urlset([`${SITE}/two/1`, `${SITE}/two/2`, `${SITE}/two/shared`]),
    '/second-index.xml': index(['SELF/child-x.xml', 'SELF/missing-child.xml']),
    '/child-x.xml': urlset([`${SITE}/two/shared`, `${SITE}/two/3`, `${SITE}/two/1`]),
    '/sitemap.xml': urlset([`${SITE}/two/not-this-one`]),
  },
  // robots.txt without a Sitemap line, and /sitemap.xml.
  fallback: {
    '/robots.txt': 'User-agent: *\nDisallow: /tmp/\n',
    '/sitemap.xml': urlset([`${SITE}/fallback/1`, `${SITE}/fallback/2`]),
  },
  // Neither robots.txt nor /sitemap.xml.
  neither: {},
  // robots.txt without a Sitemap line, and no /sitemap.xml.
  bare: { '/robots.txt': 'User-agent: *\nAllow: /\n' },
  // robots.txt past the 500 KiB that are read: a Sitemap line before the cut, one the
  // cut goes through, one after it.
  bigrobots: {
    '/robots.txt': robotsPastTheCut(),
    '/before.xml': urlset([`${SITE}/big-robots/before`]),
    '/across.xml': urlset([`${SITE}/big-robots/across`]),
    '/after.xml': urlset([`${SITE}/big-robots/after`]),
  },
  // For the benchmark: a robots.txt of 5 MB whose 80,000 Sitemap lines name two sitemaps.
  benchrobots: {
    '/robots.txt': robotsOfDuplicates(),
    '/a.xml': urlset([`${SITE}/bench-robots/a1`, `${SITE}/bench-robots/shared`]),
    '/b.xml': urlset([`${SITE}/bench-robots/shared`, `${SITE}/bench-robots/b1`]),
  },
};
const SITE_PORTS = [[18103, 'two', false], [18104, 'fallback', false], [18105, 'neither', false],
  [18106, 'bare', false], [18107, 'two', true], [18108, 'bigrobots', false], [18109, 'benchrobots', false]];

function siteHandler(name, port, secure) {
  return (req, res) => {
    const path = req.url.split('?')[0];
    if (path === '/requests') {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(requests));
      return;
    }
    record(req, port, secure, '');
    const self = `${secure ? 'https' : 'http'}://${req.headers.host}`;
    const doc = SITES[name][path];
    if (doc === undefined) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('no such document');
      return;
    }
    const body = Buffer.from(doc.replace(/SELF/g, self));
    res.writeHead(200, { 'Content-Type': path.endsWith('.txt') ? 'text/plain' : 'application/xml',
      'Content-Length': body.length });
    res.end(body);
  };
}

function connectionOf(req) {
  if (req.socket.quenloConnection === undefined) req.socket.quenloConnection = ++connections;
  return req.socket.quenloConnection;
}
function record(req, port, secure, body) {
  const conn = connectionOf(req);
  requests.push({ port, secure, conn, method: req.method, url: req.url, httpVersion: req.httpVersion,
    rawHeaders: req.rawHeaders, body });
  return conn;
}

function handler(secure, port) {
  return (req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const path = req.url.split('?')[0];
      if (path === '/requests') {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(requests));
        return;
      }
      const conn = record(req, port, secure, Buffer.concat(chunks).toString('latin1'));
      const self = `${secure ? 'https' : 'http'}://${req.headers.host}`;
      if (path.startsWith('/gate/')) { serveGate(req, res, path, self, conn); return; }
      if (path.startsWith('/bench/')) { serveBench(req, res, path, self); return; }
      if (path.startsWith('/trickle/')) { serveTrickle(req, res, path); return; }
      if (path === '/slow.xml') {
        // Ten entries, one every 300 ms, without a length: the download takes three seconds.
        res.writeHead(200, { 'Content-Type': 'application/xml' });
        res.write('<?xml version="1.0"?><urlset>');
        let i = 0;
        const timer = setInterval(() => {
          res.write(`<url><loc>${SITE}/slow-${i}</loc></url>`);
          if (++i === 10) { clearInterval(timer); res.end('</urlset>'); }
        }, 300);
        return;
      }
      if (path === '/huge-unclosed.xml') {
        // ?mb=N (200 by default) megabytes: an opening tag that never closes, sent a
        // megabyte at a time, with its length (without it: &chunked=1).
        const url = new URL(req.url, 'http://x');
        const megabytes = Number(url.searchParams.get('mb') || 200);
        const chunk = Buffer.alloc(1 << 20, 'a');
        const head = Buffer.from('<urlset><url><loc>http://site.quenlo.test/');
        const headers = { 'Content-Type': 'application/xml' };
        if (url.searchParams.get('chunked') !== '1') headers['Content-Length'] = head.length + megabytes * chunk.length;
        res.writeHead(200, headers);
        res.write(head);
        let left = megabytes;
        const more = () => {
          while (left > 0) {
            left--;
            if (!res.write(chunk)) { res.once('drain', more); return; }
          }
          res.end();
        };
        more();
        return;
      }
      if (path === '/past-limit.xml') {
        // One byte past the limit, with its length, or with ?chunked=1 without it.
        const body = sitemapOfSize(SITEMAP_LIMIT + 1);
        const chunked = new URL(req.url, 'http://x').searchParams.get('chunked') === '1';
        res.writeHead(200, chunked ? { 'Content-Type': 'application/xml' }
                                   : { 'Content-Type': 'application/xml', 'Content-Length': body.length });
        let at = 0;
        const more = () => {
          while (at < body.length) {
            const piece = body.subarray(at, at + (1 << 20));
            at += piece.length;
            if (!res.write(piece)) { res.once('drain', more); return; }
          }
          res.end();
        };
        more();
        return;
      }
      if (cutShort(path, res, self)) return;
      const [status, headers, body] = route(path, secure);
      const bytes = Buffer.isBuffer(body) ? body : Buffer.from(body);
      res.writeHead(status, Object.assign({ 'Content-Length': bytes.length }, headers));
      res.end(bytes);
    });
  };
}

function listen(server, port) {
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', ok);
  });
}

// Resolves once every port listens; testca is the test CA's folder, certs
// make-certs.sh's (its untrusted certificate).
function start({ testca, certs }) {
  const tls = (dir, name) => ({ key: fs.readFileSync(`${dir}/${name}.key`),
                                cert: fs.readFileSync(`${dir}/${name}.crt`) });
  const listening = [
    listen(http.createServer(handler(false, HTTP_PORT)), HTTP_PORT),
    listen(https.createServer(tls(testca, 'server'), handler(true, HTTPS_PORT)), HTTPS_PORT),
    listen(https.createServer(tls(certs, 'untrusted'), handler(true, UNTRUSTED_PORT)), UNTRUSTED_PORT),
  ];
  for (const [port, name, secure] of SITE_PORTS) {
    const h = siteHandler(name, port, secure);
    listening.push(listen(secure ? https.createServer(tls(testca, 'server'), h) : http.createServer(h), port));
  }
  return Promise.all(listening);
}

module.exports = { start };
