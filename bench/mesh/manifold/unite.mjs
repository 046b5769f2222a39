// The mesh-boolean baseline of lattice_mesh_bench: a joined block of n x n x n bcc cells (edge 10,
// beams of radius 1, as the bench builds it) as the union of one hull of two 32-segment spheres
// per beam. Prints one JSON line per block: cells, beams, seconds (the union alone), triangles,
// volume. Not part of the test command: npm install here, then
//   node unite.mjs 3 8 > results.json
import Module from 'manifold-3d';

const edge = 10;
const radius = 1;
const segments = 32;

const wasm = await Module();
wasm.setup();
const { Manifold } = wasm;

function beams(n) {
  const list = [];
  for (let k = 0; k < n; ++k) {
    for (let j = 0; j < n; ++j) {
      for (let i = 0; i < n; ++i) {
        const centre = [(i + 0.5) * edge, (j + 0.5) * edge, (k + 0.5) * edge];
        for (let c = 0; c < 8; ++c) {
          list.push([centre, [(i + (c & 1)) * edge, (j + ((c >> 1) & 1)) * edge,
                              (k + ((c >> 2) & 1)) * edge]]);
        }
      }
    }
  }
  return list;
}

for (const argument of process.argv.slice(2)) {
  const n = Number(argument);
  const started = performance.now();
  const sphere = Manifold.sphere(radius, segments);
  const hulls = beams(n).map(([a, b]) =>
    Manifold.hull([sphere.translate(a), sphere.translate(b)]));
  const united = Manifold.union(hulls);
  const triangles = united.numTri();
  const seconds = (performance.now() - started) / 1000;
  console.log(JSON.stringify({ cells: n, beams: hulls.length, seconds, triangles,
                               volume: united.volume(), segments }));
}
