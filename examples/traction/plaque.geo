// Tall plate 1 x 4 for the traction example: bottom edge on y = 0 (held by the springs),
// top edge on y = 4 (pulled). maillage.msh was made with gmsh 4.8.4:
//   gmsh -2 -format msh1 plaque.geo -o maillage.msh
Mesh.MshFileVersion = 1;  // plain "gmsh -2" and the interface's Save write version 1
h = 0.1;
Point(1) = {0, 0, 0, h};
Point(2) = {1, 0, 0, h};
Point(3) = {1, 4, 0, h};
Point(4) = {0, 4, 0, h};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 1};
Curve Loop(1) = {1, 2, 3, 4};
Plane Surface(1) = {1};
Physical Surface("plaque") = {1};
