## m = lire_msh (chemin)
##
## Read a plate mesh "maillage.msh" (Gmsh 1.0 ASCII) as kgvorn reads it, into a struct
## with the fields of lire_msh in python/kgvorn.py:
##   xy         n x 2, the coordinates x, y of node k in row k;
##   triangles  m x 3, the node numbers (1-based) of each triangle, in file order;
##   bord       b x 1, the nodes whose y is exactly 0, in increasing order: the spring of
##              the s-th, bord(s), ties its degree of freedom 2 bord(s) (y) to the
##              spring's far end 2n + s (node k owns 2k - 1 in x and 2k in y).
##
## The first token is the section keyword (any word but "$MeshFormat", the start of later
## Gmsh layouts), then the node count and the node records "number x y z", which must
## number the nodes 1 ... n, each once, in any order. The rest of the last node line and
## the next two lines ("$ENDNOD", "$ELM") are skipped whatever they say, then the element
## count, then element records up to the token "$ENDELM". Records of type 2 ("number 2
## physical elementary n1 n2 n3") are the triangles; any other record is skipped to the
## end of its line. A UTF-8 byte order mark at the start is skipped. The table capacities
## of the program (a build setting) are not checked.
##
## A coordinate is read as the program reads it, into a long double (64-bit significand),
## then rounded to double, as the Python reader does: a node is on y = 0 when its y is 0
## in long double (1e-400 is not), and a coordinate beyond the range of a long double
## (1e5000, 1e-5000) is refused. (The long double is worked out to some 100 bits: only a
## coordinate within about 2^-100 of halfway between two long doubles may round otherwise.)
##
## A mesh the program refuses (a token that is not the number expected, a node numbered
## outside 1 ... n or twice, a triangle corner outside 1 ... n, no triangle, a missing
## "$ENDELM", a Gmsh 2 or 4 file) raises the error "lire_msh:format", whose message names
## the file, the line (1-based) and what was expected there, in the words of the Python
## reader; a text in UTF-16 or UTF-32, or whose lines end in a carriage return alone, is
## refused with that cause and no line. A file that cannot be opened raises
## "lire_msh:fichier".
##
## The file is read whole and its records at once, one text of all the node records and
## one of all the elements; only a record laid out otherwise than one a line (a triangle
## that goes on to the next line, two records on one line) is read on its own.
##
## Example:
##   m = lire_msh ("maillage.msh");
##   triplot (m.triangles, m.xy(:, 1), m.xy(:, 2));   # the plate
##   K = lire_kg ("kg.vorn");       # of order 2 rows (m.xy) + numel (m.bord)
##
## Copy this file next to your scripts, or addpath the folder that holds it.

function m = lire_msh (chemin)
  [fid, msg] = fopen (chemin, "r");
  if (fid < 0)
    error ("lire_msh:fichier", "%s: %s", chemin, msg);
  endif
  b = fread (fid, Inf, "*uint8")';
  fclose (fid);
  cause = codage (b);
  if (! isempty (cause))
    error ("lire_msh:format", "%s: %s", chemin, cause);
  endif
  c = jetons (chemin, b);
  clear b;
  if (c.NT == 0)
    attendu (c, 1, "the keyword $NOD");
  endif
  if (strcmp (texte (c, 1), "$MeshFormat"))
    v = texte (c, 2);
    error ("lire_msh:format", ["%s, line 1: this file is in Gmsh format %s (it starts with ", ...
                               "$MeshFormat); kgvorn reads format 1.0: save it with ", ...
                               "\"gmsh -2 -format msh1\""], chemin, v(1:min (20, end)));
  endif
  [n, nt] = entier (c, 2, "the number of nodes", true);
  if (nt(1) == "-")
    refuser (c, 2, ["negative number of nodes: " nt]);
  endif
  [xy, bord] = noeuds (c, n, nt);
  # The rest of the last node line and the next two lines, whatever they say.
  t = ligne_suivante (c, ligne_suivante (c, ligne_suivante (c, 2 + 4 * n)));
  entier (c, t, "the number of elements", true);
  m = struct ("xy", xy, "triangles", elements (c, t + 1, n, nt), "bord", bord);
endfunction

## Why the program cannot read the text line by line (UTF-16, UTF-32, CR-only line
## ends), or "".
function cause = codage (b)
  q = -ones (1, 4);
  q(1:min (4, numel (b))) = b(1:min (4, end));
  nul = q == 0;
  pris = q > 0;
  cause = "";
  if (isequal (q, [255 254 0 0]) || isequal (q, [0 0 254 255]) || (pris(1) && all (nul(2:4)))
      || (all (nul(1:3)) && pris(4)))
    cause = "the file is written in UTF-32; kgvorn reads an ASCII text";
  elseif (isequal (q(1:2), [255 254]) || isequal (q(1:2), [254 255])
          || (pris(1) && nul(2) && pris(3) && nul(4)) || (nul(1) && pris(2) && nul(3) && pris(4)))
    cause = "the file is written in UTF-16; kgvorn reads an ASCII text";
  elseif (any (b == 13) && ! any (b == 10))
    cause = ["its lines end in a carriage return alone (CR without LF); kgvorn expects LF ", ...
             "or CR LF"];
  endif
endfunction

## The tokens of the file (the runs of bytes between white space, as C's isspace has
## it): first and last byte s, e, line L; the line of the end of the file, Lfin.
function c = jetons (chemin, b)
  blanc = b == 32 | (b >= 9 & b <= 13);
  if (numel (b) >= 3 && isequal (b(1:3), uint8 ([239 187 191])))
    blanc(1:3) = true;                  # the byte order mark
  endif
  d = diff ([true, blanc, true]);
  nl = find (b == 10);
  c.nom = chemin;
  c.b = b;
  c.s = find (d == -1);
  c.e = find (d == 1) - 1;
  c.L = lookup (nl, c.s) + 1;
  c.Lfin = numel (nl) + 1;
  c.NT = numel (c.s);
endfunction

## Token t as text ("" beyond the last).
function x = texte (c, t)
  if (t > c.NT)
    x = "";
  else
    x = char (c.b(c.s(t):c.e(t)));
  endif
endfunction

## The first token on a line after that of token t.
function t = ligne_suivante (c, t)
  if (t <= c.NT)
    t = lookup (c.L, c.L(t)) + 1;
  endif
endfunction

function refuser (c, t, quoi)
  if (t <= c.NT)
    ligne = c.L(t);
  else
    ligne = c.Lfin;
  endif
  error ("lire_msh:format", "%s, line %d: %s", c.nom, ligne, quoi);
endfunction

function attendu (c, t, quoi)
  if (t > c.NT)
    trouve = "the end of the file";
  else
    trouve = montrer (texte (c, t));
  endif
  refuser (c, t, sprintf ("expected %s, found %s", quoi, trouve));
endfunction

## A token as a message shows it, as Python's repr shows the Python reader's: cut at 40
## bytes, quoted, the bytes that do not print escaped.
function s = montrer (t)
  t = double (t);
  if (numel (t) > 40)
    t = [t(1:40), 46, 46, 46];
  endif
  q = 39;
  if (any (t == 39) && ! any (t == 34))
    q = 34;
  endif
  s = cell (1, numel (t));
  for i = 1:numel (t)
    x = t(i);
    if (x == 92 || x == q)
      s{i} = ["\\" char(x)];
    elseif (any (x == [9 10 13]))
      s{i} = ["\\" "tnr"(find (x == [9 10 13]))];
    elseif ((x >= 32 && x < 127) || (x >= 161 && x != 173))
      s{i} = char (x);
    else
      s{i} = sprintf ("\\x%02x", x);
    endif
  endfor
  s = [char(q), s{:}, char(q)];
endfunction

## Token t as an integer of at most 64 bits, as the program reads it (with a sign when
## signe, else at most a "+"): its value v (as a double) and its digits as Python
## prints the integer, texte; else "expected quoi".
function [v, texte_] = entier (c, t, quoi, signe)
  x = texte (c, t);
  if (t > c.NT || ! isempty (pas_nombres (ascii ([x "\n"]), numel (x) + 1, true))
      || (! signe && x(1) == "-"))
    attendu (c, t, quoi);
  endif
  chiffres = chiffres_de (x);
  if (! plus_petit (chiffres, "18446744073709551616"))
    attendu (c, t, quoi);
  endif
  texte_ = chiffres;
  if (x(1) == "-" && ! strcmp (chiffres, "0"))
    texte_ = ["-" chiffres];
  endif
  v = str2double (texte_);
endfunction

## The digits of the whole number x, without its sign and leading zeros.
function d = chiffres_de (x)
  d = x(find (x != "+" & x != "-" & x != "0", 1):end);
  if (isempty (d))
    d = "0";
  endif
endfunction

## Whether the digits a (no leading zero) make a smaller number than the digits b.
function oui = plus_petit (a, b)
  if (numel (a) != numel (b))
    oui = numel (a) < numel (b);
  else
    k = find (a != b, 1);
    oui = ! isempty (k) && a(k) < b(k);
  endif
endfunction

## Whether the integer written a lies outside 1 ... n, n written nt.
function oui = hors_de (a, nt)
  oui = a(1) == "-" || strcmp (a, "0") || plus_petit (nt, a);
endfunction

## Token t as a coordinate (quoi: "x of node 3"); else the fault.
function reel (c, t, quoi)
  x = texte (c, t);
  if (t > c.NT || ! isempty (pas_nombres (ascii ([x "\n"]), numel (x) + 1, false)))
    attendu (c, t, sprintf ("a real number (%s)", quoi));
  endif
  [~, ~, hors] = reels ([x "\n"], numel (x) + 1);
  if (hors)
    refuser (c, t, sprintf ("%s lies beyond the range of a long double: %s", quoi, montrer (x)));
  endif
endfunction

## Tokens t1 ... t2, one a line, each line ended by "\n" at fin.
function [J, fin] = joindre (c, t1, t2)
  z = c.b(c.s(t1):c.e(t2));
  blanc = z == 32 | (z >= 9 & z <= 13);
  garde = ! blanc | [false, ! blanc(1:end-1)];   # a run of white space stands as one "\n"
  z = z(garde);
  z(blanc(garde)) = 10;
  J = ascii ([z, 10]);
  fin = find (J == 10);
endfunction

## Bytes z as text, those that are no ASCII character (none of them is part of a number)
## as "~".
function J = ascii (z)
  J = char (z);
  J(J == 0 | J > 127) = "~";
endfunction

## The lines of J (each ended by "\n" at fin) that are not numbers as the program reads
## them: whole numbers, [+-]?[0-9]+, when entiers; else reals as C's strtold reads them,
## without inf, nan or hex: [+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?.
## The characters that are not digits are each looked at in their place.
function faux = pas_nombres (J, fin, entiers)
  N = numel (fin);
  fin = fin(:);
  debut = [1; fin(1:end-1) + 1];
  q = find ((J < "0" | J > "9") & J != "\n")(:);
  lq = lookup (fin, q) + 1;
  x = J(q)(:);
  chiffre = @(y) y >= "0" & y <= "9";
  signe = x == "+" | x == "-";
  en_tete = q == debut(lq);
  if (entiers)
    faux = unique (lq(! (signe & en_tete & chiffre (J(q + 1)(:)))))';
    return;
  endif
  e = x == "e" | x == "E";
  point = x == ".";
  avant = J(max (q - 1, 1))(:);
  mauvais = false (N, 1);
  mauvais(lq(! (e | point | (signe & (en_tete | avant == "e" | avant == "E"))))) = true;
  mauvais(accumarray (lq(e), 1, [N 1]) > 1 | accumarray (lq(point), 1, [N 1]) > 1) = true;
  mfin = fin;                           # the mantissa ends before mfin
  mfin(lq(e)) = q(e);
  mauvais(lq(point & q > mfin(lq))) = true;
  # The exponent: a digit, after a sign or not.
  qe = q(e);
  a = J(qe + 1)(:);
  b = J(min (qe + 2, numel (J)))(:);
  mauvais(lq(e)(! (chiffre (a) | ((a == "+" | a == "-") & chiffre (b))))) = true;
  # The mantissa: a digit at least.
  n = mfin - debut - (J(debut)(:) == "+" | J(debut)(:) == "-");
  n(lq(point)) -= 1;
  mauvais(n < 1) = true;
  faux = find (mauvais)';
endfunction

## The node records: each line of all of them read at once; the first at fault, if
## any, is then read on its own to say what is wrong.
function [xy, bord] = noeuds (c, n, nt)
  R = min (n, floor ((c.NT - 2) / 4));  # the records the file holds whole
  r = n + 1;                            # the first record at fault (none: n + 1)
  if (n > R)
    r = R + 1;
  endif
  nd = zeros (0, 1);
  v = zeros (0, 4);
  nul = false (0, 4);
  if (R > 0)
    [J, fin] = joindre (c, 3, 2 + 4 * R);
    # The lines that are not real numbers, the node numbers that are not whole.
    faux = pas_nombres (J, fin, false);
    pas_entier = lookup (fin, find (J == "." | J == "e" | J == "E")) + 1;
    faux = [faux, pas_entier(mod (pas_entier, 4) == 1)];
    if (! isempty (faux))
      r = min (r, ceil (min (faux) / 4));
    endif
    R = min (R, r - 1);
    if (R > 0)
      [v, nul, hors] = reels (J(1:fin(4 * R)), fin(1:4 * R));
    else
      hors = false (0, 1);
    endif
    clear J fin;
    v = reshape (v, 4, R)';
    nul = reshape (nul, 4, R)';
    nd = v(:, 1);
    deja = true (R, 1);                 # a number given before
    [~, premiers] = unique (nd, "first");
    deja(premiers) = false;
    k = find (nd < 1 | nd > n | deja | any (reshape (hors, 4, R)', 2), 1);
    if (! isempty (k))
      r = min (r, k);
    endif
  endif
  if (r <= n)
    noeud (c, r, nt, nd(1:r-1));
    error ("lire_msh: node record %d: no fault found", r);
  endif
  xy = zeros (n, 2);
  xy(nd, :) = v(:, 2:3);
  bord = sort (nd(nul(:, 3)));
endfunction

## Node record r on its own (vu: the node numbers of the records before it).
function noeud (c, r, nt, vu)
  t = 4 * r - 1;
  [k, kt] = entier (c, t, sprintf ("a node record (%d of %s)", r, nt), true);
  if (hors_de (kt, nt))
    refuser (c, t, sprintf ("node number %s outside 1 ... %s", kt, nt));
  endif
  avant = find (vu == k, 1);
  if (! isempty (avant))
    refuser (c, t, sprintf ("node %s given twice (first on line %d)", kt, c.L(4 * avant - 1)));
  endif
  for i = 1:3
    reel (c, t + i, sprintf ("%s of node %s", "xyz"(i), kt));
  endfor
endfunction

## The element records from token t0 up to "$ENDELM". The records that each take a
## line of their own are read at once; a record laid out otherwise, or at fault, or the
## end of the section, on its own (element).
function tri = elements (c, t0, n, nt)
  morceaux = {zeros(0, 3)};
  t = t0;
  if (t0 <= c.NT)
    # The section ends at the latest at the first "$ENDELM" that starts a line.
    premier = [false, diff(c.L) > 0];
    premier(1) = true;
    z = t0 - 1 + find (premier(t0:end) & c.e(t0:end) - c.s(t0:end) == 6
                       & c.b(c.s(t0:end)) == 36);
    z = z(arrayfun (@(u) strcmp (texte (c, u), "$ENDELM"), z));
    if (isempty (z))
      z = c.NT;
    endif
    z = z(1);
    Ne = z - t0 + 1;
    [J, fin] = joindre (c, t0, z);
    # Each token as an integer: ent (with a sign), nat (without "-"), its value v.
    debut = [1, fin(1:end-1) + 1];
    faux = pas_nombres (J, fin, true);
    for u = find (fin - debut >= 20)       # 20 characters or more: beyond 64 bits?
      if (! plus_petit (chiffres_de (J(debut(u):fin(u) - 1)), "18446744073709551616"))
        faux(end+1) = u;
      endif
    endfor
    ent = true (1, Ne);
    ent(faux) = false;
    J(plages (debut(faux), fin(faux) - 1)) = "0";
    v = sscanf (J, "%f")';
    v(! ent) = NaN;
    nat = ent & J(debut) != "-";
    clear J fin debut;
    L = [c.L(t0:z), Inf(1, 8)];
    ent = [ent, false(1, 8)];
    nat = [nat, false(1, 8)];
    v = [v, NaN(1, 8)];
    # The records that start a line, each of which the next line follows.
    k = find (premier(t0:z));
    suivant = [k(2:end), Inf];
    genre = nat(k + 1) & L(k + 1) == L(k);
    deux = genre & v(k + 1) == 2;
    coin = @(i) nat(k + i) & v(k + i) >= 1 & v(k + i) <= n;
    champs = ent(k + 2) & ent(k + 3) & ent(k + 4) & coin (5) & coin (6) & coin (7);
    une_ligne = L(k + 7) == L(k) & k + 8 == suivant;
    bon = genre & ((deux & champs & une_ligne) | (! deux & isfinite (suivant)));
    arrets = find (! bon);               # the last record is always one
  endif
  while (true)
    i = t - t0 + 1;
    if (t <= c.NT && i <= Ne && premier(t))
      a = lookup (k, i);
      y = arrets(lookup (arrets, a - 1) + 1);
      j = k(a:y - 1);
      j = j(deux(a:y - 1))';
      morceaux{end+1} = [v(j + 5)', v(j + 6)', v(j + 7)'];
      t = t0 - 1 + k(y);
    endif
    [t, coins, fini] = element (c, t, n, nt);
    if (fini)
      break;
    endif
    morceaux{end+1} = coins;
  endwhile
  tri = vertcat (morceaux{:});
  if (isempty (tri))
    refuser (c, t, "no triangle (element type 2) in the element section");
  endif
endfunction

## The element record at token t on its own: the token after it, its corners if it is a
## triangle; fini at "$ENDELM".
function [t, coins, fini] = element (c, t, n, nt)
  coins = zeros (0, 3);
  fini = false;
  if (t > c.NT)
    attendu (c, t, "$ENDELM");
  endif
  mot = texte (c, t);
  if (strcmp (mot, "$ENDELM"))
    fini = true;
    return;
  endif
  numero = mot(1:min (20, end));
  [~, genre] = entier (c, t + 1, ["the type of element " numero], false);
  if (! strcmp (genre, "2"))
    t = ligne_suivante (c, t + 1);
    return;
  endif
  for champ = 3:5
    entier (c, t + champ - 1, sprintf ("field %d of triangle %s", champ, numero), true);
  endfor
  coins = zeros (1, 3);
  for i = 1:3
    [coins(i), a] = entier (c, t + 4 + i, sprintf ("a node number (node %d of triangle %s)",
                                                  i, numero), false);
    if (hors_de (a, nt))
      refuser (c, t + 4 + i, sprintf ("node %d of triangle %s: node number %s outside 1 ... %s",
                                      i, numero, a, nt));
    endif
  endfor
  t += 8;
endfunction

## The indices s(k) ... e(k) of every k, one after the other, as a row.
function i = plages (s, e)
  n = e(:) - s(:) + 1;
  if (! any (n))
    i = zeros (1, 0);
    return;
  endif
  i = (repelem (s(:) - [0; cumsum(n(1:end-1))] - 1, n)(:) + (1:sum (n))')';
endfunction

## The numbers of text J, one a line (the lines ending at fin), each as the program
## reads it into a long double, then rounded to double as the Python reader does: v, its
## value; nul, whether it is zero (all its digits are); hors, whether it lies beyond the
## range of a long double (rounds to infinity, or to zero although some digit is not).
## Each number is taken to some 100 bits (as two doubles, hi + lo, times a power of 2)
## from its first 45 digits, then rounded to the long double's 64 bits, then to double.
function [v, nul, hors] = reels (J, fin)
  N = numel (fin);
  fin = fin(:);
  v = zeros (N, 1);
  hors = false (N, 1);
  debut = [1; fin(1:end-1) + 1];
  moins = J(debut)(:) == "-";
  # The mantissa ends before mfin; its point is at point (mfin if none).
  pe = find (J == "e" | J == "E");
  le = lookup (fin, pe) + 1;
  mfin = fin;
  mfin(le) = pe;
  ex = zeros (N, 1);
  if (! isempty (pe))
    ex(le) = sscanf (J(plages (pe + 1, fin(le))), "%f");
  endif
  pp = find (J == ".");
  point = mfin;
  point(lookup (fin, pp) + 1) = pp;
  f = max (mfin - point - 1, 0);        # the digits after the point
  # The first digit that is not 0, at p1: the number is 0.d1 d2 ... dk times 10^P.
  p1 = debut;
  u = (1:N)';
  while (! isempty (u))
    y = J(p1(u))(:);
    u = u(y == "0" | y == "." | y == "+" | y == "-");
    p1(u) += 1;
  endwhile
  y = J(p1)(:);
  nul = y < "1" | y > "9";
  l1 = find (! nul);
  p1 = p1(l1);
  k = mfin(l1) - p1 - (point(l1) > p1 & point(l1) < mfin(l1));
  P = k + ex(l1) - f(l1);
  # Beyond 1e4933 or below 1e-4951, whatever the digits.
  loin = P > 4933 | P < -4950;
  hors(l1(loin)) = true;
  v(l1(loin)) = Inf;
  l1 = l1(! loin);
  p1 = p1(! loin);
  k = k(! loin);
  P = P(! loin);
  if (isempty (l1))
    v(moins) = -v(moins);
    return;
  endif
  # The first 45 digits (0 beyond the k-th; W of them read), as 3 numbers of 15 digits:
  # D = D1 1e30 + D2 1e15 + D3.
  W = 15 * min (3, ceil (max (k) / 15));
  D = zeros (numel (l1), 3);
  pt = point(l1);
  for j = 1:W
    p = p1 + j - 1;
    p += p >= pt & pt > p1;
    d = J(min (p, numel (J)))(:) - 48;
    d(j > k) = 0;
    D(:, ceil (j / 15)) = 10 * D(:, ceil (j / 15)) + d;
  endfor
  [h, l] = deux_produit (D(:, 1), 1e15);
  [h, e] = deux_somme (h, D(:, 2));
  [h, l] = rapide (h, l + e);
  [h, l] = fois (h, l, 1e15, 0);
  [h, e] = deux_somme (h, D(:, 3));
  [h, l] = rapide (h, l + e);
  # x = D 10^(P - 45) = (h + l) 2^E, h in [1, 2).
  [th, tl, E] = dix (P - 45);
  [h, l] = fois (h, l, th, tl);
  [h, l, E] = normer (h, l, E);
  haut = E > 16384 | (E == 16384 & (h - 1) + l >= -2 ^ -65);    # >= (2^65 - 1) 2^16319
  bas = E < -16446 | (E == -16446 & h == 1 & l <= 0);          # <= 2^-16446
  # Next to these two edges, beyond the reach of h + l, the digits decide: those of the
  # edges, 0.118973... 10^4933 and 0.182259... 10^-4950, go on well beyond the 80th.
  for i = find (P == 4933 | P == -4950)'
    x = J(p1(i):mfin(l1(i)) - 1);
    x(x == ".") = [];
    if (P(i) > 0)
      y = "11897314953572317650535115898294886679662540046955672189564992775624991818517272";
    else
      y = "18225997659412373012642029668097099081995254078467816718604902435141858443166988";
    endif
    m = min (numel (x), 80);
    u = find (x(1:m) != y(1:m), 1);
    if (isempty (u) && numel (x) > 80)
      continue;                         # 80 digits of the edge: left to h + l
    endif
    sous = isempty (u) || x(u) < y(u);
    if (P(i) > 0)
      haut(i) = ! sous;
    else
      bas(i) = sous;
    endif
  endfor
  hors(l1(haut | bas)) = true;
  # The long double nearest x: l rounded to its last place, 2^-63 of h (2^-64 just below
  # a power of 2); then the double nearest that.
  dessous = h == 1 & l < 0;
  g = 2 .^ (-63 - dessous);
  l = pair (l ./ g) .* g;
  w = zeros (size (h));
  grand = E >= -1021;
  w(grand) = ((h(grand) + l(grand)) .* 2 .^ (E(grand) - 1)) .* 2;
  petit = ! grand & E >= -1080;         # the doubles below 2^-1021: multiples of 2^-1074
  G = 2 .^ (-1074 - E(petit));
  a = h(petit) ./ G;
  t = (a - floor (a)) + l(petit) ./ G;
  r = floor (a) + floor (t);            # x / 2^-1074 rounded, an even one on a tie
  r += t - floor (t) > 0.5 | (t - floor (t) == 0.5 & mod (r, 2) == 1);
  w(petit) = r .* 2 ^ -1074;
  v(l1) = w;
  v(moins) = -v(moins);
endfunction

## t rounded to the nearest integer, an even one on a tie.
function r = pair (t)
  r = round (t);
  m = abs (t - fix (t)) == 0.5;
  r(m) = 2 * round (t(m) / 2);
endfunction

## 10^q as (h + l) 2^E, h in [1, 2), from 10^(2^i) and 10^-(2^i), i = 0 ... 12.
function [h, l, E] = dix (q)
  persistent P = [];                    # [h l E] of 10^(2^(i-1)), then of 10^-(2^(i-1))
  if (isempty (P))
    P = zeros (26, 3);
    P(1, :) = [1.25, 0, 3];
    for i = 2:13
      [a, b] = fois (P(i-1, 1), P(i-1, 2), P(i-1, 1), P(i-1, 2));
      [P(i, 1), P(i, 2), P(i, 3)] = normer (a, b, 2 * P(i-1, 3));
    endfor
    for i = 1:13
      a = 1 / P(i, 1);
      [p, e] = deux_produit (a, P(i, 1));
      [a, b] = rapide (a, (((1 - p) - e) - a * P(i, 2)) / P(i, 1));
      [P(13 + i, 1), P(13 + i, 2), P(13 + i, 3)] = normer (a, b, -P(i, 3));
    endfor
  endif
  h = ones (size (q));
  l = E = zeros (size (q));
  for i = 1:13
    u = bitand (abs (q), 2 ^ (i - 1)) != 0;
    if (any (u))
      T = P(i + 13 * (q(u) < 0), :);
      [a, b] = fois (h(u), l(u), T(:, 1), T(:, 2));
      [h(u), l(u), E(u)] = normer (a, b, E(u) + T(:, 3));
    endif
  endfor
endfunction

## (h + l) 2^E with h brought into [1, 2).
function [h, l, E] = normer (h, l, E)
  [~, e] = log2 (h);
  s = 2 .^ (1 - e);
  h = h .* s;
  l = l .* s;
  E = E + e - 1;
endfunction

## Sums and products of two doubles each (Dekker, Knuth): exact, or to some 2^-104.
function [p, e] = deux_produit (a, b)
  p = a .* b;
  [ah, al] = couper (a);
  [bh, bl] = couper (b);
  e = ((ah .* bh - p) + ah .* bl + al .* bh) + al .* bl;
endfunction

function [h, l] = couper (a)
  t = 134217729 * a;
  h = t - (t - a);
  l = a - h;
endfunction

function [s, e] = deux_somme (a, b)
  s = a + b;
  c = s - a;
  e = (a - (s - c)) + (b - c);
endfunction

function [s, e] = rapide (a, b)
  s = a + b;
  e = b - (s - a);
endfunction

function [h, l] = fois (ah, al, bh, bl)
  [p, e] = deux_produit (ah, bh);
  [h, l] = rapide (p, e + (ah .* bl + al .* bh));
endfunction
