// Benchmark peer: answers every POST with its body and closes the connection, so each
// request of both clients needs a new one. Plain HTTP and TLS; stops by itself.
'use strict';
const http = require('http');
const https = require('https');
const fs = require('fs');
const path = require('path');
const [httpPort, httpsPort, readyFile] = process.argv.slice(2);
const ca = process.env.QUENLO_TESTCA;
function handler(req, res) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const body = Buffer.concat(chunks);
    res.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': body.length, Connection: 'close' });
    res.end(body);
  });
}
const tls = { key: fs.readFileSync(path.join(ca, 'server.key')), cert: fs.readFileSync(path.join(ca, 'server.crt')) };
let up = 0;
const ready = () => { if (++up === 2) fs.writeFileSync(readyFile, 'ok'); };
http.createServer(handler).listen(Number(httpPort), '127.0.0.1', ready);
https.createServer(tls, handler).listen(Number(httpsPort), '127.0.0.1', ready);
setTimeout(() => process.exit(0), 10 * 60 * 1000);
