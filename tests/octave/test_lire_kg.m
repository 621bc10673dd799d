## The Octave reader (octave/lire_kg.m) against the program's own outputs: the expected
## kg.vorn of tests/cas, the program run on a mesh in a scratch folder, the values of
## every kind, and one malformed file per fault. Ends with an error at the first fault.
##   octave --no-gui --quiet --no-history --eval \
##     "addpath tests/octave; test_lire_kg ('.', 'build/kgvorn', '/tmp/x')"
function test_lire_kg (racine, programme, scratch)
  addpath (fullfile (racine, "octave"));
  cas = fullfile (racine, "tests", "cas");
  kg = fullfile (racine, "tests", "kg");

  # The expected kg.vorn of every run case, read as printed.
  vus = 0;
  for d = dir (cas)'
    p = fullfile (cas, d.name, "kg.vorn");
    if (exist (p, "file") && dir (p).bytes > 0)
      comparer (p);
      vus++;
    endif
  endfor
  verifier (vus > 5, "only %d run cases with a kg.vorn", vus);

  # A zero-area triangle leaves inf, -inf and -nan.
  K = comparer (fullfile (cas, "surface_nulle", "kg.vorn"));
  verifier (K(1, 1) == Inf && K(3, 1) == -Inf && isnan (K(2, 1)), "surface_nulle: inf, -nan");

  # The matrix the program writes now.
  d = fullfile (scratch, "octave");
  if (exist (d, "dir"))
    confirm_recursive_rmdir (false, "local");
    rmdir (d, "s");
  endif
  mkdir (d);
  copyfile (fullfile (cas, "rectangle", "maillage.msh"), d);
  [s, sortie] = system (sprintf ("cd '%s' && '%s' </dev/null", d, programme));
  verifier (s == 0, "the program failed: %s", sortie);
  [K, P] = lire_kg (fullfile (d, "kg.vorn"));
  comparer (fullfile (d, "kg.vorn"));
  verifier (isequal (K, K'), "the matrix is not symmetric");
  # Its kg.mtx (--mtx): the same entries, to within half a unit of kg.vorn's 6th digit.
  [s, sortie] = system (sprintf ("cd '%s' && '%s' --mtx </dev/null", d, programme));
  verifier (s == 0, "the program failed: %s", sortie);
  [M, Q] = lire_kg (fullfile (d, "kg.mtx"));
  verifier (isequal (P, Q) && full (max (abs (M(P) - K(P)) ./ abs (M(P)))) <= 5e-6,
            "kg.mtx is not kg.vorn to 6 digits");

  # Values of every kind; -0 is no entry of K, but an entry of P.
  [K, P] = lire_kg (fullfile (kg, "valeurs.vorn"));
  verifier (nnz (P) == 59 && nnz (K) == 58, "valeurs.vorn: %d stored, %d non-zero", nnz (P), nnz (K));
  verifier (P(2, 1) && K(2, 1) == 0, "valeurs.vorn: -0");
  verifier (isnan (K(5, 1)) && K(9, 1) == -Inf && isnan (K(1, 2)) && K(6, 2) == Inf,
            "valeurs.vorn: nan, -inf, -nan, inf");
  verifier (! P(10, 1) && K(10, 1) == 0, "valeurs.vorn: a 0 of the file is no entry of P");

  # A zero written 0e+00, 0e-12 or 0e+4931 is the zero of the file it stands in.
  verifier (isequal (full (lire_kg (fullfile (kg, "zeros_exposant.vorn"))),
                     full (lire_kg (fullfile (cas, "carre", "kg.vorn")))), "zeros_exposant.vorn");

  # Each malformed file, refused naming the line listed in lignes.txt.
  t = malformes (fullfile (kg, "malformes"), ".vorn");

  # Zeros in any decimal form: stored entries of P, zeros of K.
  comparer (fullfile (kg, "zeros.vorn"));
  [K, P] = lire_kg (fullfile (kg, "zeros.vorn"));
  verifier (nnz (P) == 55 && nnz (P & K == 0) == 6, "zeros.vorn: %d stored, %d zeros",
            nnz (P), nnz (P & K == 0));

  # kg.mtx: each run case's (its kg.vorn converted) gives the matrix of its kg.vorn.
  mtx = fullfile (kg, "mtx");
  vus_mtx = 0;
  for d = dir (fullfile (mtx, "*.mtx"))'
    nom = d.name(1:end-4);
    if (any (strcmp (nom, {"valeurs", "zeros"})))
      continue;
    endif
    [K, P] = lire_kg (fullfile (mtx, d.name));
    [K2, P2] = lire_kg (fullfile (cas, nom, "kg.vorn"));
    verifier (isequaln (K, K2) && isequal (P, P2), "%s.mtx: not the matrix of its kg.vorn", nom);
    vus_mtx++;
  endfor
  verifier (vus_mtx > 10, "only %d kg.mtx", vus_mtx);
  [K, P] = lire_kg (fullfile (mtx, "valeurs.mtx"));
  verifier (K(1, 1) == 151654411764.705882351 && P(2, 1) && P(1, 2) && K(2, 1) == 0
            && K(4, 1) == Inf && K(1, 5) == -Inf && isnan (K(2, 2)) && K(2, 3) == -7.8125e10
            && K(4, 5) == 5e-324 && K(5, 5) == realmax && nnz (P) == 13, "valeurs.mtx");
  [K, P] = lire_kg (fullfile (mtx, "zeros.mtx"));
  verifier (isequal (find (P), [1; 2; 3; 4; 5; 6; 7; 8; 9]) && isequal (find (K), [6; 8]),
            "zeros.mtx");
  t = [t, malformes(fullfile (mtx, "malformes"), ".mtx")];

  # Read a piece at a time: pieces of any size give the same matrix or the same refusal.
  fichiers = [{fullfile(kg, "valeurs.vorn"), fullfile(kg, "zeros.vorn"), ...
               fullfile(cas, "rectangle", "kg.vorn"), fullfile(mtx, "rectangle.mtx"), ...
               fullfile(mtx, "valeurs.mtx")}, ...
              cellfun(@(x) fullfile (kg, "malformes", [x ".vorn"]), {"coupe_dans_une_ligne", ...
                      "coupe_dans_un_bloc", "sans_ligne_vide", "ligne_vide_en_trop", ...
                      "zero_allonge", "colonne_finale_non_nulle"}, "UniformOutput", false), ...
              cellfun(@(x) fullfile (mtx, "malformes", [x ".mtx"]), {"colonne_manquante", ...
                      "pas_un_nombre", "hors_des_doubles"}, "UniformOutput", false)];
  for f = fichiers
    r = resultat (f{1}, 2 ^ 24);
    for morceau = [16, 100, 1000]
      verifier (isequaln (resultat (f{1}, morceau), r), "%s: pieces of %d bytes", f{1}, morceau);
    endfor
  endfor
  printf (["test_lire_kg: %d run cases, the program's output, values, zeros, kg.mtx, ", ...
           "%d malformed files, pieces: ok\n"], vus + vus_mtx, numel (t));
endfunction

## The malformed files of folder m (ending in ext), each refused naming the line that
## m/lignes.txt gives ("-": no line); their names.
function t = malformes (m, ext)
  t = strsplit (strtrim (fileread (fullfile (m, "lignes.txt"))), "\n");
  for k = 1:numel (t)
    c = strsplit (t{k}, " ");
    p = fullfile (m, [c{1}, ext]);
    try
      lire_kg (p);
      error ("test_lire_kg:echec", "%s: read, it should have been refused", c{1});
    catch e
      verifier (strcmp (e.identifier, "lire_kg:format"), "%s: %s", c{1}, e.message);
      verifier (strncmp (e.message, p, numel (p)), "%s: %s", c{1}, e.message);
      if (strcmp (c{2}, "-"))
        verifier (isempty (strfind (e.message, ", line ")), "%s: %s", c{1}, e.message);
      else
        verifier (! isempty (strfind (e.message, [", line ", c{2}, ": "])),
                  "%s: line %s expected: %s", c{1}, c{2}, e.message);
      endif
    end_try_catch
  endfor
endfunction

## What lire_kg gives for p read morceau bytes at a time: {K, P}, or the error message.
function r = resultat (p, morceau)
  try
    [K, P] = lire_kg (p, morceau);
    r = {K, P};
  catch e
    r = e.message;
  end_try_catch
endfunction

## Reads p with lire_kg and, the slow way, line by line; they must agree on every entry.
function K = comparer (p)
  [K, P] = lire_kg (p);
  t = regexp (fileread (p), 'k\[(\d+)\]\[(\d+)\]= (\S+)\n', "tokens");
  t = vertcat (t{:});
  i = str2double (t(:, 1));
  j = str2double (t(:, 2));
  n = max (i);
  garde = ! strcmp (t(:, 3), "0") & j <= n;
  v = str2double (t(garde, 3));
  verifier (issparse (K) && isequal (size (K), [n, n]), "%s: order", p);
  verifier (isequal (P, sparse (i(garde), j(garde), true, n, n)), "%s: stored entries", p);
  [a, b, x] = find (K);
  attendu = sparse (i(garde), j(garde), v, n, n);
  [a2, b2, x2] = find (attendu);
  verifier (isequal (a, a2) && isequal (b, b2) && isequal (isnan (x), isnan (x2))
            && isequal (x(! isnan (x)), x2(! isnan (x2))), "%s: values", p);
endfunction

function verifier (vrai, varargin)
  if (! vrai)
    error ("test_lire_kg:echec", varargin{:});
  endif
endfunction
