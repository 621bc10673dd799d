## The Octave mesh reader (octave/lire_msh.m) against the Python one (python/kgvorn.py): on
## every maillage.msh of tests/cas, tests/gmsh and examples, and on the small meshes below,
## the same arrays, bit for bit, where both read the mesh, and the same message where both
## refuse it. Then the springs of each run case's kg.vorn against the reader's bord.
## Ends with an error at the first fault; with status 77 when numpy or scipy is missing.
##   octave --no-gui --quiet --no-history --eval \
##     "addpath tests/octave; test_lire_msh ('.', '/usr/bin/python3', '/tmp/x')"
function test_lire_msh (racine, python, scratch)
  addpath (fullfile (racine, "octave"));
  d = fullfile (scratch, "octave_msh");
  if (exist (d, "dir"))
    confirm_recursive_rmdir (false, "local");
    rmdir (d, "s");
  endif
  mkdir (d);
  mkdir (fullfile (d, "python"));

  # The meshes of the project, then the small ones written here.
  chemins = [glob(fullfile (racine, "tests", "cas", "*", "maillage.msh"));
             glob(fullfile (racine, "tests", "gmsh", "*.msh"));
             glob(fullfile (racine, "examples", "*", "maillage.msh"))]';
  chemins = chemins(cellfun (@(p) S_ISREG (stat (p).mode), chemins));
  nombre = numel (chemins);
  verifier (nombre > 90, "only %d meshes found under %s", nombre, racine);
  petits = maillages ();
  for k = 1:rows (petits)
    p = fullfile (d, [petits{k, 1} ".msh"]);
    f = fopen (p, "w");
    fwrite (f, petits{k, 2});
    fclose (f);
    chemins{end+1} = p;
  endfor

  liste = fullfile (d, "liste");
  f = fopen (liste, "w");
  fprintf (f, "%s\n", chemins{:});
  fclose (f);
  [s, sortie] = system (sprintf ("'%s' '%s' '%s' '%s' '%s'", python,
                                 fullfile (racine, "tests", "octave", "msh_python.py"), racine,
                                 liste, fullfile (d, "python")));
  if (s == 77)
    printf ("%s", sortie);
    exit (77);
  endif
  verifier (s == 0, "msh_python.py failed: %s", sortie);

  lus = refus = 0;
  for k = 1:numel (chemins)
    [m, message] = lire (chemins{k});
    b = fullfile (d, "python", num2str (k));
    if (exist ([b ".err"], "file"))
      verifier (isempty (m), "%s: read here, refused by Python: %s", chemins{k},
                fileread ([b ".err"]));
      verifier (strcmp (message, fileread ([b ".err"])), "%s:\n  here:   %s\n  Python: %s",
                chemins{k}, message, fileread ([b ".err"]));
      refus++;
    else
      verifier (! isempty (m), "%s: refused here, read by Python: %s", chemins{k}, message);
      xy = reshape (binaire ([b ".xy"], "double"), 2, [])';
      tri = reshape (binaire ([b ".tri"], "int64"), 3, [])';
      bord = binaire ([b ".bord"], "int64");
      verifier (isequal (size (m.xy), [rows(xy), 2])
                && isequal (typecast (m.xy(:), "uint64"), typecast (xy(:), "uint64")),
                "%s: other coordinates", chemins{k});
      verifier (isequal (m.triangles, tri) && columns (m.triangles) == 3,
                "%s: other triangles", chemins{k});
      verifier (isequal (m.bord, bord) && columns (m.bord) == 1, "%s: other bord", chemins{k});
      lus++;
    endif
    if (k > nombre)
      verifier (isempty (m) != petits{k - nombre, 3}, "%s: should have been %s", chemins{k},
                {"refused", "read"}{petits{k - nombre, 3} + 1});
    endif
  endfor

  # The springs of each run case's k: the s-th ties row 2 bord(s) (y) to its far end
  # 2n + s, and nothing else ties a node to a far end.
  ressorts = 0;
  for p = glob (fullfile (racine, "tests", "cas", "*", "kg.vorn"))'
    if (dir (p{1}).bytes == 0)
      continue;
    endif
    m = lire_msh (fullfile (fileparts (p{1}), "maillage.msh"));
    K = lire_kg (p{1});
    n = rows (m.xy);
    b = numel (m.bord);
    verifier (rows (K) == 2 * n + b, "%s: order %d, %d nodes, %d springs", p{1}, rows (K), n, b);
    [i, j] = find (K(1:2 * n, 2 * n + 1:end));
    verifier (isequal (sortrows ([i, j]), [2 * m.bord, (1:b)']), "%s: springs", p{1});
    ressorts++;
  endfor
  verifier (ressorts > 20, "only %d run cases with a kg.vorn", ressorts);
  printf ("test_lire_msh: %d meshes as Python reads them (%d read, %d refused), springs of %d run cases: ok\n",
          numel (chemins), lus, refus, ressorts);
endfunction

## Small meshes: name, text, and whether it is read (true) or refused.
function t = maillages ()
  debut = "$NOD\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$ENDNOD\n$ELM\n";
  un = [debut "1\n1 2 1 1 3 1 2 3\n$ENDELM\n"];
  # A plate of 20 x 20 squares, its elements one a line but for a triangle on two lines,
  # a point whose line goes on with triangle 500 (skipped with it), and an empty line.
  [x, y] = meshgrid (0:20);
  noeuds = sprintf ("%d %g %g 0\n", [1:441; x(:)'; y(:)']);
  [i, j] = meshgrid (0:19);
  a = (i(:) * 21 + j(:) + 1)';
  coins = reshape ([a; a + 1; a + 22; a; a + 22; a + 21], 3, []);
  tri = sprintf ("%d 2 1 1 3 %d %d %d\n", [1:800; coins]);
  tri = strsplit (tri(1:end-1), "\n");
  tri{300} = strrep (tri{300}, " 3 ", " 3\n");
  tri{500} = ["801 15 1 1 1 801 " tri{500}];
  tri{600} = ["\n" tri{600}];
  grille = sprintf ("$NOD\n441\n%s$ENDNOD\n$ELM\n801\n%s\n$ENDELM\n", noeuds, strjoin (tri, "\n"));
  crlf = strrep (strrep (un, "\n", "\r\n"), "$ELM", "\r\n\r\n$ELM");
  bom = char ([239 187 191]);
  y = @(x) strrep (un, "2 1 0 0", x);  # un with another record of node 2
  mot = ["2 it's" char([233 0 1 127 160 173]) "\\\"" repmat("y", 1, 40) " 0 0"];
  cr = strrep (un, "\n", "\r");
  utf16 = char ([255 254 36 0 78 0]);
  t = {
    # Records laid out otherwise than one a line.
    "grille", grille, true;
    "triangle_sur_deux_lignes", [debut "2\n1 2 1 1 3 1\n2 3\n2 2 1 1 3 3 2 1\n$ENDELM\n"], true;
    "deux_par_ligne", [debut "3\n1 2 1 1 3 1 2 3 2 2 1 1 3 3 2 1\n3 15 1 1 1 1\n$ENDELM\n"], true;
    "type_a_la_ligne", [debut "2\n1\n15 1 1 1 1\n2 2 1 1 3 1 2 3\n$ENDELM\n"], true;
    "fin_sur_la_ligne", [debut "1\n1 2 1 1 3 1 2 3 $ENDELM\n"], true;
    "fin_dans_un_saut", [debut "2\n1 15 $ENDELM\n2 2 1 1 3 1 2 3\n$ENDELM\n"], true;
    "crlf_lignes_vides", crlf, true;
    "sans_fin_de_ligne", un(1:end-1), true;
    "coins_entiers_longs", [debut "1\n1 +2 1 1 3 1 +2 0000000000000000000003\n$ENDELM\n"], true;
    # Nodes in any order, numbers written in every way; coordinates whose long double
    # rounds to another double than their text does (40.47456874700217, of a Gmsh mesh;
    # and two below 2^-1021), beyond the doubles, or next to the long double's limits.
    "noeuds_desordre", [bom "$NOD\n4\n3 1 1 0\n+1 0 0 0\n" ...
                        "00000000000000000000004 .5 1.0E+00 0\n2 1 -0 0\n$ENDNOD\n$ELM\n2\n" ...
                        "1 15 1 1 1 1\n2 2 1 1 3 1 2 3\n$ENDELM\n"], true;
    "coordonnees", ["$NOD\n6\n1 40.47456874700217 0 1e4932\n2 1.2248933194472199210e-308 " ...
                    "-0.0e7 0\n3 2.2250738585072016301771232809880200559920e-308 1e-400 0\n" ...
                    "4 1e400 +.5e-3 -1.5e-320\n5 1. 1.18973149535723176505e4932 0\n" ...
                    "6 0000.000 1.8225997659412373013e-4951 0\n$ENDNOD\n$ELM\n1\n" ...
                    "1 2 1 1 3 1 2 3\n$ENDELM\n"], true;
    "au_dela_du_long_double", y("2 1 1.189731495357231765054e4932 0"), false;
    "sous_le_long_double", y("2 1 1.8225997659412373012e-4951 0"), false;
    # Refusals.
    "compte_immense", "$NOD\n99999999999\n1 0 0 0\n", false;
    "numero_moins_zero", y("-0 1 0 0"), false;
    "champ_64_bits", [debut "1\n1 2 1 18446744073709551616 3 1 2 3\n$ENDELM\n"], false;
    "type_64_bits", [debut "1\n1 18446744073709551617 1 1 3 1 2 3\n$ENDELM\n"], false;
    "coin_moins_zero", [debut "1\n1 2 1 1 3 1 -0 3\n$ENDELM\n"], false;
    "mot_montre", y(mot), false;
    "apostrophe", y("2 it's 0 0"), false;
    "format_long", "$MeshFormat\n2.2.2.2.2.2.2.2.2.2.2.2 0 8\n$EndMeshFormat\n", false;
    "elements_sans_compte", debut, false;
    "que_des_blancs", "\n\n  \n", false;
    "utf16_marque", utf16, false;
    "cr_seul", cr, false;
  };
endfunction

## lire_msh (p), or [] and the message of its refusal (which must be "lire_msh:format").
function [m, message] = lire (p)
  m = [];
  message = "";
  try
    m = lire_msh (p);
  catch e
    verifier (strcmp (e.identifier, "lire_msh:format"), "%s: %s", p, e.message);
    message = e.message;
  end_try_catch
endfunction

function x = binaire (p, genre)
  f = fopen (p, "r");
  x = fread (f, Inf, genre);
  fclose (f);
endfunction

function verifier (vrai, varargin)
  if (! vrai)
    error ("test_lire_msh:echec", varargin{:});
  endif
endfunction
