// Plate 200 x 100 with a circular hole of radius 20, bottom edge on y = 0, for the
// benchmark of kg.mtx at scale: 957,014 nodes and 1.91 million triangles as it
// stands (gmsh -2 -format msh1, a capacity build -DNBRNDS=1000000 -DNBRELTS=2000000);
// -setnumber lc 2 gives 5,744 nodes.
DefineConstant[lc = 0.151];
Point(1) = {0, 0, 0, lc};
Point(2) = {200, 0, 0, lc};
Point(3) = {200, 100, 0, lc};
Point(4) = {0, 100, 0, lc};
Point(5) = {100, 50, 0, lc};
Point(6) = {120, 50, 0, lc};
Point(7) = {100, 70, 0, lc};
Point(8) = {80, 50, 0, lc};
Point(9) = {100, 30, 0, lc};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 1};
Circle(5) = {6, 5, 7};
Circle(6) = {7, 5, 8};
Circle(7) = {8, 5, 9};
Circle(8) = {9, 5, 6};
Curve Loop(1) = {1, 2, 3, 4};
Curve Loop(2) = {5, 6, 7, 8};
Plane Surface(1) = {1, 2};
Physical Surface("plaque") = {1};
