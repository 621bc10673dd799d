// Quarter of a plate 40 x 10 with a circular hole of radius 1 at its centre, under tension
// along x: the quarter x >= 0, y >= 0, with its symmetry lines on x = 0 and y = 0 (the
// nodes of y = 0 receive the program's springs). The element size is h at the hole and
// 10 h far from it: gmsh -2 -setnumber h 0.05 plaque.geo -o maillage.msh.
Mesh.MshFileVersion = 1;
DefineConstant[h = 0.2];
a = 1;     // hole radius
b = 5;     // half-width W/2
l = 20;    // half-length L/2
Point(1) = {0, 0, 0, h};
Point(2) = {a, 0, 0, h};
Point(3) = {l, 0, 0, 10 * h};
Point(4) = {l, b, 0, 10 * h};
Point(5) = {0, b, 0, 5 * h};
Point(6) = {0, a, 0, h};
Line(1) = {2, 3};
Line(2) = {3, 4};
Line(3) = {4, 5};
Line(4) = {5, 6};
Circle(5) = {6, 1, 2};
Curve Loop(1) = {1, 2, 3, 4, 5};
Plane Surface(1) = {1};
Physical Surface("plaque") = {1};
