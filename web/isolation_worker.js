// The page's threads share one memory, which a browser allows only to a page isolated from
// other sites' (the headers Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy). A
// plain static server does not send them, so this worker adds them to every answer of the
// page's own origin.
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.cache === 'only-if-cached' && request.mode !== 'same-origin') return;
  event.respondWith(fetch(request).then((answer) => {
    if (answer.status === 0) return answer;
    const headers = new Headers(answer.headers);
    headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
    headers.set('Cross-Origin-Opener-Policy', 'same-origin');
    return new Response(answer.body, {status: answer.status, statusText: answer.statusText, headers});
  }));
});
