// Rectangle 200 x 100, bottom edge on y = 0, triangles of size lc (gmsh -setnumber lc 2.2
// gives about 5,000 nodes).
DefineConstant[lc = 10];
Point(1) = {0, 0, 0, lc};
Point(2) = {200, 0, 0, lc};
Point(3) = {200, 100, 0, lc};
Point(4) = {0, 100, 0, lc};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 1};
Curve Loop(1) = {1, 2, 3, 4};
Plane Surface(1) = {1};
Physical Surface("plaque") = {1};
