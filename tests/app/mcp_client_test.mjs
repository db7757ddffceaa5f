// The agent server driven by the official MCP TypeScript SDK's client over standard input and
// output, against a WHOIS registry of the test's own on loopback: the tools and their schemas, each
// tool's call, progress as domains settle, a cancelled call, and malformed requests that leave the
// server up.
//   node mcp_client_test.mjs SOLLENTRA-CLI      (SOLLENTRA_MCP_SDK: a folder where the SDK is installed)
// Exits 77 (skipped) without the SDK.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync, existsSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import dgram from 'node:dgram';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const cli = process.argv[2];
const sdkFolder = process.env.SOLLENTRA_MCP_SDK;
if (!sdkFolder || !existsSync(path.join(sdkFolder, 'node_modules/@modelcontextprotocol/sdk'))) {
  console.log('skipped: SOLLENTRA_MCP_SDK names no folder with @modelcontextprotocol/sdk installed');
  process.exit(77);
}
const require = createRequire(path.join(sdkFolder, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');
const { StreamableHTTPClientTransport } = require('@modelcontextprotocol/sdk/client/streamableHttp.js');

// The registry: names in free are free, every other is taken; .net answers slowly.
const free = new Set(['alpha.com', 'alpha.net', 'sunbird.com']);
const asked = [];
async function whoisServer() {
  const server = net.createServer((socket) => {
    let question = '';
    socket.on('data', (bytes) => {
      question += bytes;
      if (!question.includes('\n')) return;
      const domain = question.trim().toLowerCase();
      asked.push(domain);
      const answer = free.has(domain) ? `No match for "${domain.toUpperCase()}".\r\n`
                                      : `   Domain Name: ${domain.toUpperCase()}\r\n`;
      setTimeout(() => socket.end(answer + '>>> Last update of whois database: 2026-12-14T00:00:00Z <<<\r\n'),
                 domain.endsWith('.net') ? 40 : 0);
    });
    socket.on('error', () => {});
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}
// .com and .net at one registry; .co.uk at Nominet's, with its daily budget.
const registry = await whoisServer();
const nominet = await whoisServer();
const port = registry.address().port;
const nominetPort = nominet.address().port;

// The DNS: parked.com is delegated to a parking service's name servers; every other name is unknown.
const dns = dgram.createSocket('udp4');
dns.on('message', (query, peer) => {
  const labels = [];
  let at = 12;
  while (query[at]) {
    labels.push(query.subarray(at + 1, at + 1 + query[at]).toString());
    at += query[at] + 1;
  }
  const question = query.subarray(12, at + 5);
  const type = query.readUInt16BE(at + 1);
  const delegated = labels.join('.').toLowerCase() === 'parked.com' && type === 2;
  const header = Buffer.from([query[0], query[1], 0x81, delegated ? 0x80 : 0x83, 0, 1, 0, delegated ? 1 : 0, 0, 0, 0, 0]);
  const server = Buffer.concat([...['ns1', 'sedoparking', 'com'].map((label) =>
    Buffer.concat([Buffer.from([label.length]), Buffer.from(label)])), Buffer.from([0])]);
  const record = Buffer.concat([Buffer.from([0xc0, 12, 0, 2, 0, 1, 0, 0, 14, 16, 0, server.length]), server]);
  dns.send(Buffer.concat([header, question, ...(delegated ? [record] : [])]), peer.port, peer.address);
});
await new Promise((resolve) => dns.bind(0, '127.0.0.1', resolve));

const home = mkdtempSync(path.join(os.tmpdir(), 'sollentra-mcp-'));
writeFileSync(path.join(home, 'Sollentra.ini'),
              `[Servers]\nwhois.com=127.0.0.1:${port}\nrdap.com=\nspacing.com=0\n` +
              `whois.net=127.0.0.1:${port}\nrdap.net=\nspacing.net=0\n` +
              `whois.co.uk=127.0.0.1:${nominetPort}\nrdap.co.uk=\nspacing.co.uk=0\n`);
// Nominet allows 1,000 questions a day, and 998 were asked today.
mkdirSync(path.join(home, 'data', 'Sollentra'), { recursive: true });
writeFileSync(path.join(home, 'data', 'Sollentra', 'budgets.txt'),
              `127.0.0.1:${nominetPort} ${Math.floor(Date.now() / 1000 / 86400)} 998 0\n`);
const environment = { ...process.env, XDG_CONFIG_HOME: home, XDG_DATA_HOME: path.join(home, 'data') };
delete environment.DISPLAY;

// Every progress notification as it came (the SDK hands a call's last one to onprogress only when it
// comes in another read than the call's answer).
const progressSeen = [];
async function connect(options = ['--no-dns']) {
  const client = new Client({ name: 'sollentra-test', version: '1.0.0' });
  const transport = new StdioClientTransport({ command: cli, args: ['mcp', ...options], env: environment,
                                               stderr: 'ignore' });
  await client.connect(transport);
  const read = transport.onmessage;
  transport.onmessage = (message, extra) => {
    if (message.method === 'notifications/progress') progressSeen.push(message.params);
    read(message, extra);
  };
  return client;
}

const failures = [];
async function test(name, body) {
  try {
    await body();
    console.log(`ok: ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`FAILED: ${name}\n${error.stack}`);
  }
}

const client = await connect();

await test('every tool is listed with an input and an output schema', async () => {
  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((tool) => tool.name).sort(),
                   ['check_domains', 'search_name', 'suffix_info', 'suggest_names', 'watch']);
  for (const tool of tools) {
    assert.equal(tool.inputSchema.type, 'object', tool.name);
    assert.equal(tool.outputSchema.type, 'object', tool.name);
    // Only the watch list changes what the user keeps.
    assert.equal(tool.annotations.readOnlyHint, tool.name !== 'watch', tool.name);
  }
});

// Arguments a tool does not take were passed over (additionalProperties false was declared), a
// 100 KB suffix held the server 16 s, an empty suffix list or a pattern too big answered nothing.
// Each is the tool's error, for the model to mend (MCP 2025-11-25), told before any work is done.
await test('arguments a tool does not take are its error, bounded before they are read', async () => {
  const before = asked.length;
  const cases = [
    ['an unknown property', 'check_domains', { domains: ['alpha.com'], colour: 'red' }, /colour/],
    ['a 100 KB suffix', 'suffix_info', { suffix: 'x'.repeat(100000) }, /longer than 64/],
    ['no suffix at all', 'check_domains', { names: ['alpha'], suffixes: [] }, /suffixes is empty/],
    ['a domain for a name', 'search_name', { name: 'alpha.com' }, /without its suffix/],
    ['a pattern of 456,976 names', 'suggest_names', { words: ['\\l\\l\\l\\l'], generators: ['patterns'] }, /makes 456976/],
    ['a count out of range', 'suggest_names', { words: ['sun'], count: 5000 }, /more than 1000/],
  ];
  for (const [what, name, args, says] of cases) {
    const started = Date.now();
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, true, what);
    assert.match(result.content[0].text, says, what);
    assert.ok(Date.now() - started < 2000, `${what}: ${Date.now() - started} ms`);
  }
  const spaced = await client.callTool({ name: 'check_domains', arguments: { names: ['ca cb cc cd ce'], suffixes: ['.com'] } });
  assert.deepEqual(spaced.structuredContent.results, [], 'one string is one name, never five');
  assert.match(spaced.structuredContent.skipped[0], /cannot be asked as typed/);
  assert.equal(asked.length, before, 'nothing asked');
});

// A 5,000-domain answer was 2.8 MB: the rows can be kept to some grades, and a summary counts all.
await test('check_domains keeps the rows asked for and counts every grade', async () => {
  const result = await client.callTool({ name: 'check_domains',
                                         arguments: { domains: ['alpha.com', 'bravo.com'], only: ['available'] } });
  assert.deepEqual(result.structuredContent.results.map((row) => `${row.domain} ${row.grade}`), ['alpha.com available']);
  assert.equal(result.structuredContent.summary.available, 1);
  assert.equal(result.structuredContent.summary.registered, 1);
});

await test('check_domains settles each domain with its evidence, as progress and as its result', async () => {
  progressSeen.length = 0;
  let heard = 0;
  const result = await client.callTool(
    { name: 'check_domains', arguments: { domains: ['alpha.com', 'bravo.com', 'nodot', 'alpha.net'] } },
    undefined, { onprogress: () => ++heard });
  const progress = progressSeen;
  assert.ok(heard >= 2, `${heard} progress notifications reached the SDK's caller`);
  const rows = result.structuredContent.results;
  assert.deepEqual(rows.map((row) => `${row.domain} ${row.verdict}`).sort(),
                   ['alpha.com available', 'alpha.net available', 'bravo.com registered']);
  assert.equal(rows[0].source, '127.0.0.1');
  assert.match(rows[0].checked_at, /^20\d\d-\d\d-\d\dT/);
  assert.deepEqual(result.structuredContent.skipped, ['nodot']);
  assert.equal(progress.length, 3, JSON.stringify(progress));
  assert.equal(progress[2].total, 3);
  assert.ok(progress.some((notice) => notice.message === 'bravo.com registered'), JSON.stringify(progress));

  const names = await client.callTool({ name: 'check_domains',
                                        arguments: { names: ['sunbird'], suffixes: ['com', '.net'] } });
  assert.deepEqual(names.structuredContent.results.map((row) => `${row.domain} ${row.verdict}`).sort(),
                   ['sunbird.com available', 'sunbird.net registered']);
});

await test('a registry\'s daily budget stops a call, which says so and leaves the rest not answered', async () => {
  const before = asked.length;
  const result = await client.callTool({ name: 'check_domains',
                                         arguments: { names: ['alpha', 'bravo', 'charlie', 'delta'], suffixes: ['.co.uk'] } });
  assert.equal(asked.length - before, 2);
  const rows = result.structuredContent.results;
  assert.equal(rows.length, 4);
  assert.deepEqual(rows.filter((row) => row.verdict === 'not-answered').map((row) => `${row.domain} ${row.reason}`),
                   ['charlie.co.uk limited', 'delta.co.uk limited']);
  assert.match(result.structuredContent.stopped_by.join(' '), new RegExp(`127\\.0\\.0\\.1:${nominetPort} allows 1000 questions a day`));
});

await test('with the DNS first, a delegated domain costs no registry question and shows where it is parked', async () => {
  const withDns = await connect(['--dns-server', `127.0.0.1:${dns.address().port}`]);
  const before = asked.length;
  const result = await withDns.callTool({ name: 'check_domains', arguments: { domains: ['parked.com', 'alpha.com'] } });
  const rows = Object.fromEntries(result.structuredContent.results.map((row) => [row.domain, row]));
  assert.equal(rows['parked.com'].verdict, 'registered');
  assert.equal(rows['parked.com'].source, 'DNS');
  assert.equal(rows['parked.com'].signal, 'parked');
  assert.equal(rows['alpha.com'].verdict, 'available');
  assert.deepEqual(asked.slice(before), ['alpha.com']);
  await withDns.close();
});

await test('search_name shows the name under each suffix asked', async () => {
  const result = await client.callTool({ name: 'search_name', arguments: { name: 'alpha', suffixes: ['.com', '.net'] } });
  assert.equal(result.structuredContent.name, 'alpha');
  assert.deepEqual(result.structuredContent.results.map((row) => `${row.domain} ${row.verdict}`).sort(),
                   ['alpha.com available', 'alpha.net available']);
});

await test('suggest_names makes ranked ideas, and checks them when asked', async () => {
  const ideas = await client.callTool({ name: 'suggest_names',
                                        arguments: { words: ['sun'], generators: ['affixes'], count: 5 } });
  assert.equal(ideas.structuredContent.ideas.length, 5);
  assert.equal(ideas.structuredContent.ideas[0].generator, 'affixes');
  const before = asked.length;
  const checked = await client.callTool({ name: 'suggest_names',
                                          arguments: { words: ['sun'], generators: ['affixes'], count: 3,
                                                       suffixes: ['.com'], check: true } });
  assert.equal(checked.structuredContent.results.length, 3);
  assert.equal(asked.length - before, 3);
});

await test('suffix_info names the registry, and an unknown suffix is an error the model can act on', async () => {
  const info = await client.callTool({ name: 'suffix_info', arguments: { suffix: '.com' } });
  assert.equal(info.structuredContent.registry, `127.0.0.1:${port}`);
  assert.deepEqual(info.structuredContent.services, [{ protocol: 'whois', address: `127.0.0.1:${port}` }]);
  const unknown = await client.callTool({ name: 'suffix_info', arguments: { suffix: '.comm' } });
  assert.equal(unknown.isError, true);
  assert.match(unknown.content[0].text, /unknown suffix \.comm; did you mean \.com\?/);
});

await test('watch adds, lists and removes domains in the user\'s watch list', async () => {
  const added = await client.callTool({ name: 'watch', arguments: { action: 'add', domains: ['alpha.com', 'x'] } });
  assert.deepEqual(added.structuredContent.watched.map((item) => item.domain), ['alpha.com']);
  assert.equal(added.structuredContent.refused.length, 1);
  const removed = await client.callTool({ name: 'watch', arguments: { action: 'remove', domains: ['alpha.com'] } });
  assert.deepEqual(removed.structuredContent.watched, []);
});

await test('a cancelled call asks nothing more, and the next is answered', async () => {
  const domains = Array.from({ length: 200 }, (_, i) => `slow${i}.net`);
  const cancel = new AbortController();
  const call = client.callTool({ name: 'check_domains', arguments: { domains, dns_first: false } }, undefined, {
    signal: cancel.signal,
    onprogress: () => cancel.abort(),
  });
  await assert.rejects(call);
  const askedAtCancel = asked.filter((domain) => domain.startsWith('slow')).length;
  await new Promise((resolve) => setTimeout(resolve, 500));
  const askedAfter = asked.filter((domain) => domain.startsWith('slow')).length;
  assert.ok(askedAfter <= askedAtCancel + 2, `${askedAtCancel} asked at the cancel, ${askedAfter} after`);
  assert.ok(askedAfter < 20, `${askedAfter} of 200 asked`);
  const next = await client.callTool({ name: 'check_domains', arguments: { domains: ['alpha.com'] } });
  assert.equal(next.structuredContent.results[0].verdict, 'available');
});

await client.close();

// Malformed requests, written as they come: a JSON-RPC error each, and the server answers the next.
await test('malformed requests are answered with errors and the server stays up', async () => {
  const server = spawn(cli, ['mcp', '--no-dns'], { env: environment, stdio: ['pipe', 'pipe', 'ignore'] });
  const answers = new Map();
  let pending = '';
  const waiters = [];
  server.stdout.on('data', (bytes) => {
    pending += bytes;
    let end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const message = JSON.parse(pending.slice(0, end));
      pending = pending.slice(end + 1);
      answers.set(JSON.stringify(message.id ?? null) + ':' + answers.size, message);
      waiters.splice(0).forEach((wake) => wake());
    }
  });
  const waitFor = async (count) => {
    const deadline = Date.now() + 15000;
    while (answers.size < count && Date.now() < deadline)
      await new Promise((resolve) => { waiters.push(resolve); setTimeout(resolve, 100); });
    return [...answers.values()];
  };
  const call = (id, name, args) => JSON.stringify({ jsonrpc: '2.0', id, method: 'tools/call',
                                                    params: { name, arguments: args } });
  const cases = [
    ['bad JSON', '{"jsonrpc": "2.0", "id": 1, "method":', -32700],
    ['a batch', '[{"jsonrpc": "2.0", "id": 2, "method": "ping"}]', -32600],
    ['no jsonrpc member', '{"id": 3, "method": "ping"}', -32600],
    ['unknown method', '{"jsonrpc": "2.0", "id": 4, "method": "frobnicate"}', -32601],
    ['unknown tool', call(5, 'frobnicate', {}), -32602],
    // A tool's arguments that break its schema are the tool's error (isError), not the protocol's.
    ['wrong type', call(6, 'check_domains', { domains: 'alpha.com' }), null],
    ['wrong item type', call(7, 'check_domains', { domains: [1, 2] }), null],
    ['no arguments it needs', call(8, 'search_name', {}), null],
    ['a 10 MB request', call(9, 'check_domains', { domains: ['x'.repeat(10 * 1024 * 1024)] }), -32600],
  ];
  for (const [, line] of cases)
    server.stdin.write(line + '\n');
  let messages = await waitFor(cases.length);
  assert.equal(messages.length, cases.length);
  cases.forEach(([what, , code], i) =>
    code === null ? assert.equal(messages[i].result?.isError, true, what)
                  : assert.equal(messages[i].error?.code, code, what));

  // A hundred calls at once: the quick ones all answered, those that wait for the registries up to
  // the server's room, the rest refused.
  answers.clear();
  for (let i = 0; i < 100; ++i)
    server.stdin.write(call(100 + i, 'suffix_info', { suffix: '.com' }) + '\n');
  for (let i = 0; i < 100; ++i)
    server.stdin.write(call(200 + i, 'check_domains', { domains: [`many${i}.com`] }) + '\n');
  server.stdin.write('{"jsonrpc": "2.0", "id": "last", "method": "ping"}\n');
  messages = await waitFor(201);
  assert.equal(messages.length, 201);
  assert.equal(messages.filter((m) => m.id >= 100 && m.id < 200 && m.result).length, 100);
  const checks = messages.filter((m) => m.id >= 200 && m.id < 300);
  const refused = checks.filter((m) => m.error?.code === -32000).length;
  assert.ok(refused > 0 && refused < 100, `${refused} refused`);
  assert.equal(checks.filter((m) => m.result).length, 100 - refused);
  assert.deepEqual(messages.find((m) => m.id === 'last').result, {});
  server.stdin.end();
  await new Promise((resolve) => server.on('exit', resolve));
});

// Over Streamable HTTP on loopback: the same tools, each request with the token of the data folder.
await test('over HTTP the tools answer with the token, and nothing answers without it', async () => {
  const server = spawn(cli, ['mcp', '--no-dns', '--http', '127.0.0.1:0'], { env: environment,
                                                                           stdio: ['ignore', 'ignore', 'pipe'] });
  try {
    let said = '';
    const endpoint = await new Promise((resolve, reject) => {
      server.stderr.on('data', (bytes) => {
        said += bytes;
        const found = said.match(/serving MCP at (http:\/\/127\.0\.0\.1:\d+\/mcp)/);
        if (found) resolve(found[1]);
      });
      server.on('exit', () => reject(new Error(`the server ended: ${said}`)));
    });
    const tokenFile = path.join(home, 'data', 'Sollentra', 'mcp-token');
    assert.equal(statSync(tokenFile).mode & 0o777, 0o600);
    const token = readFileSync(tokenFile, 'utf8').trim();
    assert.match(token, /^[0-9a-f]{64}$/);

    const http = new Client({ name: 'sollentra-test', version: '1.0.0' });
    await http.connect(new StreamableHTTPClientTransport(new URL(endpoint), {
      requestInit: { headers: { Authorization: `Bearer ${token}` } } }));
    const { tools } = await http.listTools();
    assert.equal(tools.length, 5);
    const progress = [];
    const result = await http.callTool({ name: 'check_domains', arguments: { domains: ['alpha.com', 'bravo.com'] } },
                                       undefined, { onprogress: (notice) => progress.push(notice) });
    assert.deepEqual(result.structuredContent.results.map((row) => `${row.domain} ${row.verdict}`),
                     ['alpha.com available', 'bravo.com registered']);
    assert.ok(progress.length >= 1, 'progress over the stream');
    await http.close();

    const ping = JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'ping' });
    const headers = { 'Content-Type': 'application/json', Accept: 'application/json, text/event-stream' };
    for (const authorization of [undefined, 'Bearer wrong', `Basic ${token}`]) {
      const refused = await fetch(endpoint, { method: 'POST', body: ping,
                                              headers: authorization ? { ...headers, Authorization: authorization }
                                                                     : headers });
      assert.equal(refused.status, 401, String(authorization));
    }
    const foreign = await fetch(endpoint, { method: 'POST', body: ping,
                                            headers: { ...headers, Authorization: `Bearer ${token}`,
                                                       Origin: 'http://evil.example' } });
    assert.equal(foreign.status, 403);
  } finally {
    server.kill('SIGTERM');
  }
  const elsewhere = spawn(cli, ['mcp', '--http', '0.0.0.0:0'], { env: environment, stdio: 'ignore' });
  const status = await new Promise((resolve) => elsewhere.on('exit', resolve));
  assert.equal(status, 2, 'another address than loopback needs --listen-any');
});

registry.close();
nominet.close();
dns.close();
if (failures.length) {
  console.log(`${failures.length} failed: ${failures.join('; ')}`);
  process.exit(1);
}
