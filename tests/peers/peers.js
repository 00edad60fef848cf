// The test peers: every local server the tests talk to, in one process. Each service is
// a module with a start(options) that resolves once all its ports listen, and runs on a
// thread of its own, so that one busy with a 50 MB body never holds up another's answer:
//   submission.js   the MIP validator (443), the test site (18201), the push endpoint
//                   (18202, and HTTPS on 18203), the IndexNow endpoint (18204, and
//                   HTTPS on 18205) and their control port (18200); lanes, faults
//                   (faults.js)
//   http-client.js  the HTTP client's peers (18000 to 18012 and 8443; 18003, the
//                   refused connection, and 18010 stay closed)
//   sitemaps.js     the intake tests' sitemap documents and sites (18100 to 18109)
// Once every port of every service listens, the process writes its pid to READY_FILE:
// that one file tells the start script that everything is up. A service that fails
// ends the process, its error in the log. The process ends on SIGTERM, on POST /stop
// to the control port, or by itself after PEERS_LIFETIME_MS (45 minutes).
// Usage: node peers.js READY_FILE CERTS_DIR (make-certs.sh's folder); QUENLO_TESTCA
// names the test CA's folder.
'use strict';
const fs = require('fs');
const path = require('path');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');

const kServices = ['submission', 'http-client', 'sitemaps'];

function runServices() {
  const [readyFile, certs] = process.argv.slice(2);
  const options = { testca: process.env.QUENLO_TESTCA, certs };
  if (!readyFile || !certs || !options.testca) {
    console.error('usage: QUENLO_TESTCA=DIR node peers.js READY_FILE CERTS_DIR');
    process.exit(2);
  }
  let starting = kServices.length;
  for (const name of kServices) {
    const worker = new Worker(__filename, { workerData: { name, options } });
    worker.on('message', (message) => {
      if (message === 'ready' && --starting === 0) fs.writeFileSync(readyFile, String(process.pid));
      if (message === 'stop') process.exit(0);
    });
    worker.on('error', (e) => {
      console.error(`peers: ${name} failed: ${e && e.stack ? e.stack : e}`);
      process.exit(1);
    });
    worker.on('exit', (code) => {
      console.error(`peers: ${name} ended (${code})`);
      process.exit(1);
    });
  }
  setTimeout(() => process.exit(0), Number(process.env.PEERS_LIFETIME_MS || 45 * 60 * 1000));
}

// One service, on its worker thread.
function runService() {
  const { name, options } = workerData;
  const service = require(path.join(__dirname, `${name}.js`));
  service.start({ ...options, stop: () => parentPort.postMessage('stop') }).then(() => parentPort.postMessage('ready'));
}

if (isMainThread) runServices();
else runService();
