// A stand-in for ICANN's zone data service on loopback, in the shapes of its API: sign-in for a
// token, the list of zone links, and a zone's download through a redirect, with ranges.
//   node czds_stand_in.mjs KEY CERT ZONE_FILE
// Prints the port it listens on. The account is "user" / "secret"; the account may download .com
// only. The first whole download of the zone is cut off halfway, as a dropped connection would.
import https from 'node:https';
import fs from 'node:fs';

const [key, cert, zoneFile] = process.argv.slice(2);
const zone = fs.readFileSync(zoneFile);
const token = 'token-of-user';
let cutOnce = true;

const server = https.createServer({ key: fs.readFileSync(key), cert: fs.readFileSync(cert) }, (request, reply) => {
  const json = (status, body) => {
    reply.writeHead(status, { 'Content-Type': 'application/json' });
    reply.end(JSON.stringify(body));
  };
  const signedIn = request.headers.authorization === `Bearer ${token}`;
  const base = `https://127.0.0.1:${server.address().port}`;
  if (request.method === 'POST' && request.url === '/api/authenticate') {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      let account = {};
      try { account = JSON.parse(body); } catch { return json(400, { message: 'Bad request' }); }
      if (account.username === 'user' && account.password === 'secret')
        return json(200, { accessToken: token, message: 'Authentication Successful' });
      return json(401, { message: 'Invalid username or password, please try again.' });
    });
    return;
  }
  if (!signedIn)
    return json(401, { message: 'Authentication failed' });
  if (request.url === '/czds/downloads/links')
    return json(200, [`${base}/czds/downloads/com.zone`]);
  if (request.url === '/czds/downloads/com.zone') {
    reply.writeHead(302, { Location: `${base}/storage/com.txt.gz` });
    return reply.end();
  }
  if (request.url === '/czds/downloads/net.zone')
    return json(403, { message: 'Access denied' });
  if (request.url === '/storage/com.txt.gz') {
    const range = /^bytes=(\d+)-$/.exec(request.headers.range || '');
    if (range) {
      const from = Number(range[1]);
      reply.writeHead(206, {
        'Content-Type': 'application/gzip',
        'Content-Length': zone.length - from,
        'Content-Range': `bytes ${from}-${zone.length - 1}/${zone.length}`,
      });
      return reply.end(zone.subarray(from));
    }
    reply.writeHead(200, { 'Content-Type': 'application/gzip', 'Content-Length': zone.length });
    if (cutOnce) {
      cutOnce = false;
      reply.write(zone.subarray(0, Math.floor(zone.length / 2)), () => setTimeout(() => request.socket.destroy(), 50));
      return;
    }
    return reply.end(zone);
  }
  json(404, { message: 'Not found' });
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
