// L-shaped plate: a 100 x 100 square without its upper right 50 x 50 quarter, bottom edge
// on y = 0.
h = 12.5;
Point(1) = {0, 0, 0, h};
Point(2) = {100, 0, 0, h};
Point(3) = {100, 50, 0, h};
Point(4) = {50, 50, 0, h};
Point(5) = {50, 100, 0, h};
Point(6) = {0, 100, 0, h};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 5};
Line(5) = {5, 6};
Line(6) = {6, 1};
Curve Loop(1) = {1, 2, 3, 4, 5, 6};
Plane Surface(1) = {1};
Physical Surface("plaque") = {1};
