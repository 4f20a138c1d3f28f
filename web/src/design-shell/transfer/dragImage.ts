// The picture under the pointer while files are dragged out: a 32 × 32 PNG (an accent tile with a
// white waveform), base64-encoded.
export const dragOutImagePng =
  'iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAAjElEQVR42u3XwQ2AMAgFUAZ1Ebd1BDdQ41ElQAv9YErS9KT/XdoCEVPbuuyeizTlHWrCjAr/RIwOfyEsHx1XpQZYgKrw5w89ATeiFcAFwQASrBvA7WEAKVgCaCHdAC0QBpAgFB08ARNQDwA/huUuorCrGP4YpXuO0zUkbi0ZvCkt15b/ZjrKN5yixvMTKAzZjfqHvAYAAAAASUVORK5CYII=';
