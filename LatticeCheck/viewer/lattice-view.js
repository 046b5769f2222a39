// The lattice view: reads the data the page carries (element #lattice-data), draws every beam
// as one instance of a tapered cylinder at its two end radii, colours flagged beams and nodes
// by rule, draws the solid when there is one, and writes the legend. When the first frame is
// drawn, <body data-rendered="yes"> (with data-setup-ms and data-draw-ms, the time taken to set
// the scene up and to draw that frame); an error sets <body data-error="..."> and shows it.
(function () {
  'use strict';
  const T = LatticeThree;
  const status = document.getElementById('status');

  function fail(message) {
    document.body.dataset.error = String(message);
    status.textContent = 'error: ' + message;
  }
  window.addEventListener('error', function (event) {
    fail(event.message);
  });

  // The bytes of a base64 text, as a typed array of the given kind.
  function decode(text, Kind) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) {
      bytes[i] = binary.charCodeAt(i);
    }
    return new Kind(bytes.buffer, 0, bytes.length / Kind.BYTES_PER_ELEMENT);
  }

  function legend(data, beamCounts, nodeCounts) {
    const box = document.getElementById('legend');
    const title = document.createElement('div');
    title.className = 'title';
    title.textContent = data.title;
    box.appendChild(title);
    const summary = document.createElement('div');
    summary.textContent = data.nodes + ' nodes, ' + data.beams + ' beams' +
      (data.checked ? (data.passed ? ', passes the check' : ', fails the check') : '');
    box.appendChild(summary);
    const rows = [{ name: 'not flagged', color: data.plainColor, text: '' }];
    for (const rule of data.rules) {
      const parts = [];
      if (beamCounts[rule.bit]) parts.push(beamCounts[rule.bit] + ' beams');
      if (nodeCounts[rule.bit]) parts.push(nodeCounts[rule.bit] + ' nodes');
      rows.push({ name: rule.name, color: rule.color, text: parts.join(', ') || 'none' });
    }
    if (data.solidTriangles > 0) {
      rows.push({ name: 'solid', color: data.solidColor, text: data.solidTriangles + ' triangles' });
    }
    for (const row of rows) {
      const line = document.createElement('div');
      line.className = 'row';
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = row.color;
      line.appendChild(swatch);
      line.appendChild(document.createTextNode(row.name + (row.text ? ': ' + row.text : '')));
      box.appendChild(line);
    }
  }

  // The colour of an item with these flags: the first rule it breaks, in the legend's order.
  function ruleColor(data, flags, plain) {
    for (const rule of data.rules) {
      if (flags & (1 << rule.bit)) return rule.threeColor;
    }
    return plain;
  }

  function show() {
    const began = performance.now();
    const data = JSON.parse(document.getElementById('lattice-data').textContent);
    const positions = decode(data.positions, Float32Array);
    const ends = decode(data.ends, Uint32Array);
    const radii = decode(data.radii, Float32Array);
    const beamFlags = decode(data.beamFlags, Uint8Array);
    const nodeFlags = decode(data.nodeFlags, Uint8Array);
    for (const rule of data.rules) rule.threeColor = new T.Color(rule.color);
    const plain = new T.Color(data.plainColor);

    const renderer = new T.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    renderer.setPixelRatio(window.devicePixelRatio || 1);
    renderer.setSize(window.innerWidth, window.innerHeight);
    renderer.setClearColor(new T.Color(data.background));
    document.body.appendChild(renderer.domElement);
    const scene = new T.Scene();
    scene.add(new T.AmbientLight(0xffffff, 0.9));
    const sun = new T.DirectionalLight(0xffffff, 1.6);
    sun.position.set(1, 1.5, 2);
    scene.add(sun);

    // One tapered cylinder per beam: the unit cylinder along y from -0.5 to 0.5 is scaled to the
    // beam's length by the instance matrix, and its section to the radius at each end here.
    const segments = data.beams > 200000 ? 6 : 10;
    const cylinder = new T.CylinderGeometry(1, 1, 1, segments, 1, true);
    const beamRadii = new Float32Array(2 * data.beams);
    beamRadii.set(radii);
    cylinder.setAttribute('beamRadii', new T.InstancedBufferAttribute(beamRadii, 2));
    const beamMaterial = new T.MeshLambertMaterial();
    beamMaterial.onBeforeCompile = function (shader) {
      shader.vertexShader = 'attribute vec2 beamRadii;\n' + shader.vertexShader.replace(
        '#include <begin_vertex>',
        'vec3 transformed = vec3(position);\n' +
        'transformed.xz *= mix(beamRadii.x, beamRadii.y, position.y + 0.5);');
    };
    const beamMesh = new T.InstancedMesh(cylinder, beamMaterial, data.beams);
    const matrix = new T.Matrix4();
    const turn = new T.Quaternion();
    const axisY = new T.Vector3(0, 1, 0);
    const a = new T.Vector3();
    const b = new T.Vector3();
    const along = new T.Vector3();
    const middle = new T.Vector3();
    const stretch = new T.Vector3();
    const beamCounts = {};
    const nodeCounts = {};
    for (const rule of data.rules) {
      beamCounts[rule.bit] = 0;
      nodeCounts[rule.bit] = 0;
    }
    for (let i = 0; i < data.beams; ++i) {
      const s = ends[2 * i];
      const t = ends[2 * i + 1];
      a.set(positions[3 * s], positions[3 * s + 1], positions[3 * s + 2]);
      b.set(positions[3 * t], positions[3 * t + 1], positions[3 * t + 2]);
      along.subVectors(b, a);
      const length = along.length();
      if (length > 0) along.divideScalar(length); else along.copy(axisY);
      turn.setFromUnitVectors(axisY, along);
      middle.addVectors(a, b).multiplyScalar(0.5);
      stretch.set(1, length, 1);
      matrix.compose(middle, turn, stretch);
      beamMesh.setMatrixAt(i, matrix);
      beamMesh.setColorAt(i, ruleColor(data, beamFlags[i], plain));
      for (const rule of data.rules) {
        if (beamFlags[i] & (1 << rule.bit)) ++beamCounts[rule.bit];
      }
    }
    scene.add(beamMesh);

    // Flagged nodes as spheres at twice their radius, so that a node rule shows at a glance.
    const flagged = [];
    for (let v = 0; v < data.nodes; ++v) {
      if (nodeFlags[v] !== 0) flagged.push(v);
      for (const rule of data.rules) {
        if (nodeFlags[v] & (1 << rule.bit)) ++nodeCounts[rule.bit];
      }
    }
    const nodeRadii = decode(data.nodeRadii, Float32Array);
    if (flagged.length > 0) {
      const sphere = new T.SphereGeometry(1, 12, 8);
      const nodeMesh = new T.InstancedMesh(sphere, new T.MeshLambertMaterial(), flagged.length);
      flagged.forEach(function (v, i) {
        const r = 2 * Math.max(nodeRadii[v], 1e-6);
        stretch.set(r, r, r);
        middle.set(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
        matrix.compose(middle, new T.Quaternion(), stretch);
        nodeMesh.setMatrixAt(i, matrix);
        nodeMesh.setColorAt(i, ruleColor(data, nodeFlags[v], plain));
      });
      scene.add(nodeMesh);
    }

    if (data.solidTriangles > 0) {
      const solid = new T.BufferGeometry();
      solid.setAttribute('position', new T.BufferAttribute(decode(data.solid, Float32Array), 3));
      solid.computeVertexNormals();
      const skin = new T.Mesh(solid, new T.MeshLambertMaterial({
        color: new T.Color(data.solidColor), transparent: true, opacity: 0.25,
        side: T.DoubleSide, depthWrite: false
      }));
      scene.add(skin);
    }

    // The camera looks at the middle of the box from a corner, far enough to see all of it.
    const size = Math.max(data.radius, 1e-9);
    const camera = new T.PerspectiveCamera(40, window.innerWidth / window.innerHeight,
      size / 1000, size * 100);
    const up = new T.Vector3(data.up[0], data.up[1], data.up[2]);
    camera.up.copy(up);
    const side = Math.abs(up.z) > 0.9 ? new T.Vector3(1, -1.3, 0) : new T.Vector3(1, 0, 1.3);
    side.addScaledVector(up, 0.8).normalize();
    camera.position.copy(side.multiplyScalar(size * 2.8));
    camera.lookAt(0, 0, 0);
    const controls = new T.OrbitControls(camera, renderer.domElement);
    controls.target.set(0, 0, 0);
    controls.update();

    function draw() {
      sun.position.copy(camera.position);
      renderer.render(scene, camera);
    }
    controls.addEventListener('change', draw);
    window.addEventListener('resize', function () {
      camera.aspect = window.innerWidth / window.innerHeight;
      camera.updateProjectionMatrix();
      renderer.setSize(window.innerWidth, window.innerHeight);
      draw();
    });
    legend(data, beamCounts, nodeCounts);
    const built = performance.now();
    draw();
    const drawn = performance.now();
    status.textContent = 'drag to turn, wheel to zoom, right-drag to pan';
    // How long the page took to set the scene up and to draw its first frame, for measuring.
    document.body.dataset.setupMs = String(Math.round(built - began));
    document.body.dataset.drawMs = String(Math.round(drawn - built));
    document.body.dataset.rendered = 'yes';
  }

  try {
    show();
  } catch (error) {
    fail(error && error.message ? error.message : error);
    throw error;
  }
})();
