// The mesh of this case: gmsh -2 -format msh1 maillage.geo -o maillage.msh (Gmsh 4.8.4), then two
// triangles added after triangle 30: 3 41 3 (a node twice) and 24 1 4 (three nodes on x = 0).
// Plate 3 x 2 with a square hole, bottom edge on y = 0: Gmsh numbers the corners, then the
// nodes along the edges, then the interior, so triangles on the edges join nodes far apart.
h = 0.55;
Point(1) = {0, 0, 0, h};
Point(2) = {3, 0, 0, h};
Point(3) = {3, 2, 0, h};
Point(4) = {0, 2, 0, h};
Point(5) = {1.25, 0.75, 0, h};
Point(6) = {1.75, 0.75, 0, h};
Point(7) = {1.75, 1.25, 0, h};
Point(8) = {1.25, 1.25, 0, h};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 1};
Line(5) = {5, 6};
Line(6) = {6, 7};
Line(7) = {7, 8};
Line(8) = {8, 5};
Curve Loop(1) = {1, 2, 3, 4};
Curve Loop(2) = {5, 6, 7, 8};
Plane Surface(1) = {1, 2};
Physical Surface("plaque") = {1};
