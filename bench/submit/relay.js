// A delaying TCP relay on 127.0.0.1 for the benchmark's link: every chunk crosses it
// RELAY_ONE_WAY_MS late in either direction, and a new connection carries nothing
// until one round trip after its accept (the handshake a real link would cost).
// Arguments: LISTEN:TARGET port pairs. Stops by itself after RELAY_LIFETIME_MS.
'use strict';

const net = require('net');

const kHost = '127.0.0.1';
const oneWayMs = Number(process.env.RELAY_ONE_WAY_MS || 20);
const lifetimeMs = Number(process.env.RELAY_LIFETIME_MS || 60 * 60 * 1000);
const kEnd = Symbol('end');
const kClose = Symbol('close');

// Chunks in order, each let out at its own time; one timer per direction.
class DelayLine {
  constructor(deliver) {
    this.deliver = deliver;
    this.queue = [];
    this.timer = null;
  }
  push(dueAt, item) {
    this.queue.push({ dueAt, item });
    if (!this.timer) this.arm();
  }
  arm() {
    const wait = Math.max(0, this.queue[0].dueAt - Date.now());
    this.timer = setTimeout(() => this.drain(), wait);
  }
  drain() {
    this.timer = null;
    const now = Date.now();
    while (this.queue.length > 0 && this.queue[0].dueAt <= now) this.deliver(this.queue.shift().item);
    if (this.queue.length > 0) this.arm();
  }
}

function relay(listenPort, targetPort) {
  const server = net.createServer((client) => {
    const readyAt = Date.now() + 2 * oneWayMs;
    const upstream = net.connect(targetPort, kHost);
    client.setNoDelay(true);
    upstream.setNoDelay(true);
    const close = () => {
      client.destroy();
      upstream.destroy();
    };
    // Besides the chunks, a line carries the end of the stream and the close, in order.
    const carry = (socket) => (item) => {
      if (item === kEnd) socket.end();
      else if (item === kClose) socket.destroy();
      else socket.write(item);
    };
    const toServer = new DelayLine(carry(upstream));
    const toClient = new DelayLine(carry(client));
    const upstreamDue = () => Math.max(Date.now(), readyAt) + oneWayMs;
    client.on('data', (chunk) => toServer.push(upstreamDue(), chunk));
    client.on('end', () => toServer.push(upstreamDue(), kEnd));
    upstream.on('data', (chunk) => toClient.push(Date.now() + oneWayMs, chunk));
    upstream.on('end', () => toClient.push(Date.now() + oneWayMs, kEnd));
    client.on('error', close);
    upstream.on('error', close);
    client.on('close', () => toServer.push(upstreamDue(), kClose));
    upstream.on('close', () => toClient.push(Date.now() + oneWayMs, kClose));
  });
  server.listen(listenPort, kHost);
}

for (const pair of process.argv.slice(2)) {
  const [listen, target] = pair.split(':').map(Number);
  relay(listen, target);
}
setTimeout(() => process.exit(0), lifetimeMs).unref();
