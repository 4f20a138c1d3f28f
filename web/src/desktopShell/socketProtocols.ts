// The subprotocols a sidecar WebSocket offers: the API version, then the bearer token carried as
// base64url (RFC 4648 section 5, no padding) of its UTF-8 bytes, since browsers cannot set headers
// on a WebSocket handshake.

export const sidecarProtocolVersion = 'quillarby.v1';
export const sidecarAuthProtocolPrefix = 'quillarby.auth.';

export function base64UrlEncodeUtf8(text: string): string {
  let binary = '';
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function sidecarSocketProtocols(token: string): [string, string] {
  return [sidecarProtocolVersion, sidecarAuthProtocolPrefix + base64UrlEncodeUtf8(token)];
}
