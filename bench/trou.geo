// Square plate 100 x 100 with a circular hole of radius 20 at its centre, bottom edge on
// y = 0, finer around the hole: about 1,800 nodes as it stands, about 20,000 with
// gmsh -setnumber lc 0.93.
DefineConstant[lc = 3.3];
Point(1) = {0, 0, 0, lc};
Point(2) = {100, 0, 0, lc};
Point(3) = {100, 100, 0, lc};
Point(4) = {0, 100, 0, lc};
Point(5) = {50, 50, 0, lc};
Point(6) = {70, 50, 0, lc / 2};
Point(7) = {50, 70, 0, lc / 2};
Point(8) = {30, 50, 0, lc / 2};
Point(9) = {50, 30, 0, lc / 2};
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
