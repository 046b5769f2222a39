// A curved bracket: a quarter of an annulus (radii 2 and 4) 1.5 thick, meshed in hexahedra
// (transfinite quadrangles, extruded in layers) for `lattice conform`.
Point(1) = {2, 0, 0}; Point(2) = {4, 0, 0}; Point(3) = {0, 4, 0}; Point(4) = {0, 2, 0};
Point(5) = {0, 0, 0};
Line(1) = {1, 2}; Circle(2) = {2, 5, 3}; Line(3) = {3, 4}; Circle(4) = {4, 5, 1};
Curve Loop(1) = {1, 2, 3, 4}; Plane Surface(1) = {1};
Transfinite Curve{1, 3} = 4; Transfinite Curve{2, 4} = 9;
Transfinite Surface{1}; Recombine Surface{1};
Extrude {0, 0, 1.5} { Surface{1}; Layers{2}; Recombine; }
