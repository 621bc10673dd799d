## K = lire_kg (chemin)
## [K, P] = lire_kg (chemin)
## [K, P] = lire_kg (chemin, morceau)
##
## Read the stiffness matrix written by kgvorn, "kg.vorn" or "kg.mtx" (kgvorn --mtx),
## into a sparse matrix. A file whose first line starts with "%%MatrixMarket" is read as
## kg.mtx, any other as kg.vorn; both give the same matrix, kg.mtx at full precision.
##
## kg.vorn holds, column by column, every entry of the matrix: for each column
## j = 1 ... 2(n + b), one line "k[i][j]= value" per row i = 1 ... 2n + b, then an
## empty line (n nodes, b springs). Every byte is checked against that layout; only
## the lines whose value is not "0" are parsed. A value may also be a zero in any
## decimal form ("0e+00", "-0.0", "+0", "0E-5"). The file is read morceau bytes at a
## time (2 MiB by default): the memory it takes is some ten times that, not the file's.
##
## kg.mtx is in the Matrix Market coordinate format: "%%MatrixMarket matrix coordinate
## real symmetric", comment lines, the line "N N NNZ", then NNZ lines "i j value" of the
## lower triangle (any Matrix Market coordinate file of real or integer values, symmetric
## or general, reads). It is read a piece at a time, each piece's numbers with one sscanf.
##
## K is sparse, of order 2n + b: K(i, j) is the value of line "k[i][j]" (of kg.mtx's
## line "i j value", and of "j i value" when symmetric), with inf, -inf as infinities
## and nan, -nan as NaN. The last b columns of kg.vorn, checked to hold only zeros (a
## zero with a minus sign is refused there), are dropped, and kg.mtx does not hold them:
## K is square. Node k owns rows 2k - 1 (x) and 2k (y); the m-th spring owns row 2n + m.
##
## P is a logical sparse matrix of the same order, true where the file has an entry:
## kg.vorn's lines whose value is not "0", every line of kg.mtx. Octave stores no zeros
## in a sparse matrix, so a "-0" of the file is a zero of K; it is where P & (K == 0).
##
## A file that does not have the layout of kg.vorn or kg.mtx (cut short, a line or a
## block missing or edited, a value that is not a number, a non-zero column beyond the
## order, an entry outside the order, above the diagonal or given twice, a value beyond
## the double range) raises the error "lire_kg:format", whose message names the line
## (1-based) and what was expected there.
##
## Example:
##   K = lire_kg ("kg.vorn");
##   norm (K - K', 1)          # 0: the matrix is symmetric
##
## Copy this file next to your scripts, or addpath the folder that holds it.

function [K, P] = lire_kg (chemin, morceau = 2 ^ 21)
  [fid, msg] = fopen (chemin, "r");
  if (fid < 0)
    error ("lire_kg:fichier", "%s: %s", chemin, msg);
  endif
  nettoyer = onCleanup (@() fclose (fid));
  tete = fread (fid, 14, "uint8=>char")';
  if (strcmpi (tete, "%%MatrixMarket"))
    frewind (fid);
    [K, P] = lire_mtx (fid, chemin, morceau);
  else
    frewind (fid);
    [K, P] = lire_vorn (fid, chemin, morceau);
  endif
endfunction

## kg.vorn, read a piece of whole column blocks at a time: each piece is checked against
## the text its blocks have when every value is "0", once the values it holds are
## replaced by "0"; only a piece that differs is looked at line by line, to say where.
function [K, P] = lire_vorn (fid, chemin, morceau)
  b = fread (fid, morceau, "*char");
  fini = numel (b) < morceau;
  if (isempty (b))
    refuser (chemin, 0, "the file is empty, it holds no matrix");
  endif
  # The order 2n + b is the number of rows of the first block.
  while (true)
    vide = find (b(1:end-1) == 10 & b(2:end) == 10, 1);
    if (! isempty (vide) || fini || numel (b) >= 2 ^ 28)
      break;
    endif
    plus = fread (fid, numel (b), "*char");
    fini = numel (plus) < numel (b);
    b = [b; plus];
  endwhile
  if (numel (b) < 9 || ! all (b(1:9) == uint8 ("k[1][1]= ")'))
    fin = find (b == 10, 1);
    if (isempty (fin))
      fin = numel (b) + 1;
    endif
    refuser (chemin, 1, sprintf ("expected \"k[1][1]= ...\", found %s",
                                 montrer (b(1:fin - 1))));
  endif
  fin = find (b == 10, 1);
  if (! isempty (fin) && b(fin - 1) == 13)
    refuser (chemin, 1, "the line ends in CR LF; kg.vorn has LF line ends");
  endif
  if (isempty (vide))
    L = sum (b == 10);
    if (! fini)
      refuser (chemin, 0, sprintf ("no empty line ends column 1 in its first %d lines", L));
    endif
    refuser (chemin, L + 1, "the file ends before the empty line that ends column 1");
  endif
  N = sum (b(1:vide) == 10);
  N1 = N + 1;
  [di, ~] = chiffres ((1:N)');

  lignes = cell (0, 1);                 # file lines of the values, piece by piece
  nombres = cell (0, 1);                # their values
  hors = {};                            # the first value beyond the double range: line, text
  t0 = 0;                               # lines before b
  lacher = onCleanup (@() conforme ([], 0, [], []));   # the blocks' texts kept meanwhile
  while (true)
    # The whole blocks that b holds: up to its last empty line.
    nl = strfind (b', "\n")(:);
    e = derniere_vide (nl, N1);
    if (! isempty (e) || numel (nl) >= N1)
      if (isempty (e) || mod (e, N1))
        e = numel (nl);                 # not whole blocks: a fault, said line by line
      endif
      [ok, q, x, h] = piece (b, nl(1:e), t0, N, di);
      if (! ok)
        # A piece that differs from the layout: its first fault.
        en_detail (chemin, b, nl(1:e), t0, N);
        error ("lire_kg: lines %d to %d: no fault found", t0 + 1, t0 + e);
      endif
      if (isempty (hors))
        hors = h;
      endif
      lignes{end+1} = q;
      nombres{end+1} = x;
      t0 += e;
      b = b(nl(e) + 1:end);
    endif
    if (fini)
      break;
    endif
    plus = fread (fid, morceau, "*char");
    fini = numel (plus) < morceau;
    b = [b; plus];
  endwhile
  # What is left after the last empty line: lines of a block cut short, or of a line.
  nl = strfind (b', "\n")(:);
  if (! isempty (nl))
    en_detail (chemin, b, nl, t0, N);
  endif
  L = t0 + numel (nl);

  if (! isempty (b) && b(end) != 10)
    refuser (chemin, L + 1, "the file ends inside this line, with no line end (cut short?)");
  endif
  if (mod (L, N1))
    c = floor (L / N1);
    refuser (chemin, L + 1, sprintf ("the file ends in column %d after %d of its %d rows (cut short?)",
                                     c + 1, L - c * N1, N));
  endif
  C = L / N1;
  # The columns are 2(n + b) for an order of 2n + b: an even count from N to 2N - 2.
  if (mod (C, 2) || C < N || C > 2 * N - 2)
    refuser (chemin, L + 1, sprintf (["%d column blocks of %d rows: a matrix of order ", ...
                                      "2n + b is written as 2(n + b) blocks, an even ", ...
                                      "number from %d to %d"], C, N, N + mod (N, 2), 2 * N - 2));
  endif
  if (! isempty (hors))
    refuser (chemin, hors{1}, sprintf ("value %s lies beyond the range of double",
                                       montrer (uint8 (hors{2}))));
  endif

  t = vertcat (lignes{:}, zeros (0, 1)) - 1;
  x = vertcat (nombres{:}, zeros (0, 1));
  clear lignes nombres;
  j = floor (t / N1) + 1;
  i = t - (j - 1) * N1 + 1;
  K = sparse (i, j, x, N, N);
  P = sparse (i, j, true, N, N);
endfunction

## The last empty line among the lines that end at bytes nl (its index in nl), or []:
## looked for among the last two blocks' lines first.
function e = derniere_vide (nl, N1)
  L = numel (nl);
  a = max (L - 2 * N1, 1);
  e = find (diff ([0; nl(a:L)]) == 1, 1, "last");
  if (! isempty (e) && (e > 1 || a == 1))
    e += a - 1;
  elseif (a > 1)
    e = find (diff ([0; nl]) == 1, 1, "last");
  endif
endfunction

## The values of texts (read on lines lignes): a finite value beyond the double range, or
## a tiny one that rounds to zero, cannot be held as written: say so rather than store
## inf or 0. (str2double reads a value beyond the double range as NaN.)
function x = reels (chemin, textes, lignes)
  x = str2double (textes);
  perdu = find (isnan (x) | isinf (x) | x == 0);
  if (! isempty (perdu))
    tel = ! cellfun ("isempty", regexp (textes(perdu), ['^[+-]?(inf|nan|' motif_zero() ')$'],
                                        "once", "ignorecase"));
    perdu = perdu(find (! tel, 1));
    if (! isempty (perdu))
      refuser (chemin, lignes(perdu), sprintf ("value %s lies beyond the range of double",
                                               montrer (uint8 (textes{perdu}))));
    endif
  endif
endfunction

## A zero in any decimal form, as a regular expression without anchors.
function z = motif_zero ()
  z = '[+-]?(0+\.?0*|\.0+)([eE][+-]?[0-9]+)?';
endfunction

## The lines of b that end at bytes nl (whole column blocks, the first of which is line
## t0 + 1 of the file), checked at once. ok is false when the piece is not as the layout
## has it; else q holds the file lines of its values within the order, x the values, h
## the first of them beyond the double range as {line, text} (or {}).
function [ok, q, x, h] = piece (b, nl, t0, N, di)
  N1 = N + 1;
  e = numel (nl);
  ok = false;
  q = x = [];
  h = {};
  if (e == 0 || mod (e, N1) || nl(1) < 3)
    return;
  endif
  # The lines that end in " 0" are zero lines (the rest of their text is compared below);
  # the others are the empty lines that end the blocks, exactly, and the values, which
  # start after the row's text "k[i][j]= ".
  fin = nl(end);
  v = find (b(nl - 1) != 48 | b(nl - 2) != 32);
  debut = ones (size (v));
  debut(v > 1) = nl(v(v > 1) - 1) + 1;
  vide = debut == nl(v);
  if (! isequal (v(vide), (N1:N1:e)'))
    return;
  endif
  v = v(! vide);
  debut = debut(! vide);
  c0 = t0 / N1;
  colonnes = (c0 + 1:c0 + e / N1)';
  [cj, gj] = chiffres (colonnes);
  r = mod (v - 1, N1);
  k = floor ((v - 1) / N1) + 1;
  de = debut + di(r + 1) + cj(k) + 7;
  a = nl(v) - 1;
  if (any (de > a))
    return;
  endif
  # The values, one text with their line ends: numbers as the program writes them or
  # zeros; beyond the order, only zeros without a minus sign, which are dropped.
  t = char (b(plages (de, nl(v)))');
  if (! isempty (regexp (t, ['^(?!(-?(inf|nan|(0|[1-9][0-9]*)(\.[0-9]*[1-9])?' ...
                             '(e[+-][0-9]{2,})?)|' motif_zero() ')$).'], "lineanchors", "once")))
    return;
  endif
  x = sscanf (t, "%f");
  if (numel (x) != numel (v))
    return;
  endif
  dehors = colonnes(k) > N;
  if (any (dehors))
    textes = strsplit (t(1:end-1), "\n")';
    if (any (cellfun ("isempty", regexp (textes(dehors), ['^\+?' motif_zero()(6:end) '$'],
                                         "once"))))
      return;
    endif
  endif
  # A value read as infinite or zero whose text says neither lies beyond the range.
  doute = find ((isinf (x) | x == 0) & ! dehors);
  for w = doute'
    texte = char (b(de(w):a(w))');
    if (isempty (regexp (texte, ['^[+-]?(inf|' motif_zero() ')$'], "once", "ignorecase")))
      h = {t0 + v(w), texte};
      break;
    endif
  endfor
  # Each value replaced by "0": what is left must be the zero text of the blocks.
  if (isempty (v))
    z = b(1:fin);
  else
    morceaux = mat2cell (b(1:fin), [de(1) - 1; reshape([a - de + 1, ...
                                    [de(2:end) - a(1:end-1) - 1; fin - a(end)]]', [], 1)]);
    morceaux(2:2:end) = {"0"};
    z = vertcat (morceaux{:});
    clear morceaux;
  endif
  if (! conforme (z, N, cj, gj))
    return;
  endif
  q = t0 + v(! dehors);
  x = x(! dehors);
  ok = true;
endfunction

## The indices s(k) ... e(k) of every k, one after the other, as a column.
function i = plages (s, e)
  n = e(:) - s(:) + 1;
  if (! any (n))
    i = zeros (0, 1);
    return;
  endif
  i = repelem (s(:) - [0; cumsum(n(1:end-1))] - 1, n)(:) + (1:sum (n))';
endfunction

## Whether z is the text of column blocks when every value is "0": blocks whose column
## numbers have cj digits, gj (by block, as characters). The texts of a row of blocks are
## kept from call to call for the same order N, and only the digits that differ from
## those held are rewritten.
function oui = conforme (z, N, cj, gj)
  persistent ordre = 0;
  persistent G = {};
  if (ordre != N)                       # (N = 0: what is kept is let go)
    ordre = N;
    G = {};
  endif
  if (N == 0)
    return;
  endif
  oui = false;
  o = 0;
  for d = unique (cj)'
    blocs = find (cj == d);
    nb = numel (blocs);
    if (numel (G) < d || isempty (G{d}))
      G(1:d - 1) = {[]};                # the columns of fewer digits are behind
      G{d} = gabarit (N, d);
    endif
    lb = numel (G{d}.texte);
    n = lb * nb;
    if (numel (z) < o + n)
      return;
    endif
    if (columns (G{d}.E) < nb)
      G{d}.E = repmat (G{d}.texte, 1, nb);
      G{d}.tenus = repmat (uint8 ("0"), nb, d);
    endif
    for m = 1:d
      autre = find (G{d}.tenus(1:nb, m) != gj(blocs, m));
      if (! isempty (autre))
        G{d}.E(G{d}.place(m, :), autre) = char (repmat (gj(blocs(autre), m)', N, 1));
        G{d}.tenus(autre, m) = gj(blocs(autre), m);
      endif
    endfor
    if (! strcmp (z(o + 1:o + n), G{d}.E(1:n)(:)))
      return;
    endif
    o += n;
  endfor
  oui = o == numel (z);
endfunction

## The text of a column block of N rows when every value is "0", for column numbers of d
## digits (written "0"), as a char column; place(m, i) is where the m-th digit of j lies
## in row i.
function g = gabarit (N, d)
  t = [sprintf(["k[%d][" repmat("#", 1, d) "]= 0\n"], 1:N) "\n"];
  g.place = reshape (find (t == "#"), d, N);
  t(t == "#") = "0";
  g.texte = t';
  g.E = char (zeros (numel (t), 0));
  g.tenus = zeros (0, d, "uint8");
endfunction

## Lines of b that end at bytes nl, the first of which is line t0 + 1: the first that is
## not as the layout has it is refused with what is wrong.
function en_detail (chemin, b, nl, t0, N)
  b = [b(:); char(zeros(64, 1))];        # what a short last line may be read into
  morceau = 2 ^ 21;                     # lines looked at together
  L = numel (nl);
  for a = 1:morceau:L
    k = (a:min (a + morceau - 1, L))';
    fin = nl(k);
    debut = ones (size (k));
    debut(k > 1) = nl(k(k > 1) - 1) + 1;
    ok = verifier (b, k + t0, debut, fin, N);
    mauvais = find (! ok, 1);
    if (! isempty (mauvais))
      decrire (chemin, b, t0 + k(mauvais), debut(mauvais), fin(mauvais), N);
    endif
  endfor
endfunction

## kg.mtx, or any Matrix Market coordinate file of real values: the header line by line,
## then the entries a piece at a time (lignes_mtx).
function [K, P] = lire_mtx (fid, chemin, morceau)
  t = fgetl (fid);
  mots = strsplit (lower (strtrim (t)));
  if (numel (mots) != 5 || ! strcmp (mots{1}, "%%matrixmarket") || ! strcmp (mots{2}, "matrix")
      || ! strcmp (mots{3}, "coordinate") || ! any (strcmp (mots{4}, {"real", "integer", "double"}))
      || ! any (strcmp (mots{5}, {"symmetric", "general"})))
    refuser (chemin, 1, sprintf (["expected \"%%%%MatrixMarket matrix coordinate real ", ...
                                  "symmetric\" (or integer, general), found %s"], montrer (t)));
  endif
  symetrique = strcmp (mots{5}, "symmetric");
  ligne = 1;
  while (true)
    t = fgetl (fid);
    ligne++;
    if (! ischar (t))
      refuser (chemin, ligne, "the file ends before the size line \"rows columns entries\"");
    endif
    if (! isempty (strtrim (t)) && t(1) != "%")
      break;
    endif
  endwhile
  taille = regexp (t, '^[ \t]*([0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)[ \t\r]*$', "tokens", "once");
  if (isempty (taille))
    refuser (chemin, ligne, sprintf ("expected the size line \"rows columns entries\", found %s",
                                     montrer (t)));
  endif
  taille = str2double (taille);
  N = taille(1);
  C = taille(2);
  if (symetrique && N != C)
    refuser (chemin, ligne, sprintf ("a symmetric matrix of %d rows and %d columns", N, C));
  endif
  entete = ligne;
  [a, blancs, textes, doute] = lignes_mtx (fid, chemin, entete, morceau);
  ligne_de = @(k) ligne_entree (k, entete, blancs);
  n = columns (a);
  if (n != taille(3))
    refuser (chemin, entete, sprintf ("the size line announces %d entries, the file holds %d",
                                      taille(3), n));
  endif
  x = a(3, :)';
  i = a(1, :)';
  j = a(2, :)';
  clear a;
  premier (chemin, ligne_de, i != fix (i) | j != fix (j), i, j,
           "entry (%g, %g): a row and a column are whole numbers");
  premier (chemin, ligne_de, i < 1 | i > N | j < 1 | j > C, i, j,
           sprintf ("entry (%%d, %%d) outside the %d x %d matrix", N, C));
  if (symetrique)
    premier (chemin, ligne_de, i < j, i, j,
             "entry (%d, %d) above the diagonal: a symmetric file holds the lower triangle");
  endif
  cle = (j - 1) * N + i;
  [cs, ordre] = sort (cle);
  deux = find (cs(2:end) == cs(1:end-1));
  if (! isempty (deux))
    [q, w] = min (ordre(deux + 1));
    premier (chemin, ligne_de, (1:n)' == q, i, j,
             sprintf ("entry (%%d, %%d) given twice (first on line %d)",
                      ligne_de (ordre(deux(w)))));
  endif
  clear cle cs ordre;
  if (! isempty (doute))
    x(doute) = reels (chemin, textes, arrayfun (ligne_de, doute));
  endif
  if (symetrique)
    hors = i != j;
    [i, j, x] = deal ([i; j(hors)], [j; i(hors)], [x; x(hors)]);
  endif
  K = sparse (i, j, x, N, C);
  P = sparse (i, j, true, N, C);
endfunction

## The entries of kg.mtx after its size line (line entete), read morceau bytes at a time:
## each line holds three fields or none, read with one sscanf. a: the entries, 3 x NNZ;
## blancs: the blank lines; doute: the entries whose value was read as infinite or zero,
## and textes: the texts of those values (which may say neither: beyond the range).
function [a, blancs, textes, doute] = lignes_mtx (fid, chemin, entete, morceau)
  blancs = zeros (0, 1);
  textes = cell (0, 1);
  doute = zeros (0, 1);
  lues = cell (1, 0);
  L0 = entete;                          # lines before the piece
  E0 = 0;                               # entries before the piece
  reste = zeros (0, 1, "uint8");
  fini = false;
  while (! fini)
    b = [reste; fread(fid, morceau, "uint8=>uint8")];
    fini = feof (fid);
    fin = find (b == 10, 1, "last");
    if (fini)
      if (! isempty (b) && b(end) != 10)
        b(end+1) = 10;                  # a last line without its line end
      endif
      fin = numel (b);
    elseif (isempty (fin))
      reste = b;                        # a line longer than the piece
      continue;
    endif
    reste = b(fin + 1:end);
    b = b(1:fin);
    nl = find (b == 10);
    sep = b == 10 | b == 32 | b == 9 | b == 13;
    champs = find (! sep & [true; sep(1:end-1)]);
    clear sep;
    compte = accumarray (lookup (nl, champs) + 1, 1, [numel(nl), 1]);
    faux = find (compte != 3 & compte != 0, 1);
    if (! isempty (faux))
      if (compte(faux) < 3)
        quoi = "the line ends inside the entry, ";
      else
        quoi = "";
      endif
      refuser (chemin, L0 + faux, sprintf ("expected \"row column value\": %sfound %s", quoi,
                                           montrer (texte_ligne (b, nl, faux))));
    endif
    blancs = [blancs; L0 + find(compte == 0)];
    ne = numel (champs) / 3;
    [x, n, ~, pos] = sscanf (char (b'), "%f");
    if (n != 3 * ne)
      # A field that is not a number: where the reading stopped.
      q = lookup (nl, pos - 1) + 1;
      refuser (chemin, L0 + q, sprintf ("expected \"row column value\", found %s",
                                        montrer (texte_ligne (b, nl, q))));
    endif
    x = reshape (x, 3, ne);
    # The texts of the values read as infinite or zero.
    w = find (isinf (x(3, :)) | x(3, :) == 0);
    for k = w
      s = champs(3 * k);
      e = s + find (b(s:end) == 10 | b(s:end) == 32 | b(s:end) == 9 | b(s:end) == 13, 1) - 2;
      textes{end+1, 1} = char (b(s:e)');
    endfor
    doute = [doute; E0 + w(:)];
    lues{end+1} = x;
    L0 += numel (nl);
    E0 += ne;
  endwhile
  a = [zeros(3, 0), lues{:}];
endfunction

## Line q of the piece b whose line ends are nl, without its line end.
function t = texte_ligne (b, nl, q)
  de = 1;
  if (q > 1)
    de = nl(q - 1) + 1;
  endif
  t = b(de:nl(q) - 1);
endfunction

## The file line of entry k of kg.mtx, with blank lines blancs (ascending) among the entries.
function q = ligne_entree (k, entete, blancs)
  q = entete + k;
  for v = blancs'
    if (v > q)
      break;
    endif
    q++;
  endfor
endfunction

## Refuses the first entry k of kg.mtx where faux(k), with quoi made of its row and column.
function premier (chemin, ligne_de, faux, i, j, quoi)
  k = find (faux, 1);
  if (! isempty (k))
    refuser (chemin, ligne_de (k), sprintf (quoi, i(k), j(k)));
  endif
endfunction

## Checks lines q (1-based, bytes debut ... fin - 1 of b before their line end): ok is
## false for a line that is not as the layout has it, val true for a value line, p the
## length of its text before the value. b ends with padding, so that no reading of a
## short last line goes beyond it.
function [ok, val, p] = verifier (b, q, debut, fin, N)
  N1 = N + 1;
  t = q - 1;
  c = floor (t / N1);
  r = t - c * N1;
  long = fin - debut;
  vide = r == N;
  # Digit counts and digits of the row numbers (by row) and column numbers (by block).
  [ci, gi] = chiffres ((1:N)');
  [cj, gj] = chiffres ((c(1):c(end))' + 1);
  ci(N1) = 0;
  gi(N1, :) = 0;
  k = c - c(1) + 1;
  di = ci(r + 1);
  dj = cj(k);
  p = di + dj + 7;                      # "k[" i "][" j "]= "
  # Every byte of the text before the value, at its place; the check of the line length
  # keeps the lines too short for these places out.
  s = debut;
  ok = (long >= p + 1 | vide) & (long == 0 | ! vide);
  bon = b(s) == 107 & b(s + 1) == 91 & b(s + 2 + di) == 93 & b(s + 3 + di) == 91 ...
        & b(s + 4 + di + dj) == 93 & b(s + 5 + di + dj) == 61 & b(s + 6 + di + dj) == 32;
  for m = 1:columns (gi)
    bon &= di < m | b(s + 1 + m) == gi(r + 1, m);
  endfor
  for m = 1:columns (gj)
    bon &= dj < m | b(s + 3 + di + m) == gj(k, m);
  endfor
  ok &= bon | vide;
  # Lines whose value is "0": their text ends at p + 1 bytes.
  zero = long >= 3 & b(fin - 1) == 48 & b(fin - 2) == 32 & b(fin - 3) == 61;
  ok &= ! zero | vide | long == p + 1;
  val = ok & ! vide & ! zero;
  # A value: a number as the program writes it or a zero, and in a column within the
  # order (beyond it, a zero without a minus sign).
  v = find (val);
  if (! isempty (v))
    textes = valeurs (b, debut(v) + p(v), fin(v) - 1);
    bon = ! cellfun ("isempty", regexp (textes, ['^(-?(inf|nan|(0|[1-9][0-9]*)' ...
                                                 '(\.[0-9]*[1-9])?(e[+-][0-9]{2,})?)|' ...
                                                 motif_zero() ')$'], "once"));
    nul = ! cellfun ("isempty", regexp (textes, ['^\+?' motif_zero()(6:end) '$'], "once"));
    ok(v) &= bon & (c(v) < N | nul);
    val(v) = ok(v);
  endif
endfunction

## The texts of bytes from(k) ... to(k) of b, as a column cellstr.
function c = valeurs (b, de, a)
  n = a - de + 1;
  k = repelem (de(:) - [0; cumsum(n(1:end-1))] - 1, n(:))(:) + (1:sum (n))';
  c = mat2cell (char (b(k)(:)'), 1, n)';
endfunction

## Digit counts of positive integers x, and their digits as characters, left-aligned.
function [d, g] = chiffres (x)
  d = ones (size (x));
  while (any (x >= 10 .^ d))
    d += x >= 10 .^ d;
  endwhile
  g = zeros (numel (x), max (d), "uint8");
  for m = 1:max (d)
    g(:, m) = (48 + mod (floor (x ./ 10 .^ (d - m)), 10)) .* (d >= m);
  endfor
endfunction

## Says what is wrong with line q (1-based), at bytes s ... f - 1 of b.
function decrire (chemin, b, q, s, f, N)
  N1 = N + 1;
  t = q - 1;
  c = floor (t / N1);
  r = t - c * N1;
  ligne = b(s:f - 1)';
  if (r == N)
    refuser (chemin, q, sprintf ("expected the empty line that ends column %d, found %s",
                                 c + 1, montrer (ligne)));
  endif
  prefixe = sprintf ("k[%d][%d]= ", r + 1, c + 1);
  if (numel (ligne) >= 3 && all (ligne(end-2:end) == "= 0"))
    refuser (chemin, q, sprintf ("expected %s, found %s", montrer ([prefixe, "0"]),
                                 montrer (ligne)));
  endif
  if (isempty (ligne))
    refuser (chemin, q, sprintf (["expected \"%s...\", found an empty line: column %d ", ...
                                  "ends after %d rows, column 1 after %d"], prefixe, c + 1, r, N));
  endif
  if (numel (ligne) <= numel (prefixe) || ! strcmp (char (ligne(1:numel (prefixe))), prefixe))
    refuser (chemin, q, sprintf ("expected \"%s...\", found %s", prefixe, montrer (ligne)));
  endif
  v = ligne(numel (prefixe) + 1:end);
  if (v(end) == 13)
    refuser (chemin, q, "the line ends in CR LF; kg.vorn has LF line ends");
  endif
  if (isempty (regexp (char (v), ['^(-?(inf|nan|(0|[1-9][0-9]*)(\.[0-9]*[1-9])?(e[+-][0-9]{2,})?)|' ...
                                  motif_zero() ')$'], "once")))
    refuser (chemin, q, sprintf ("value %s is not a number as the program writes them",
                                 montrer (v)));
  endif
  if (c >= N)
    refuser (chemin, q, sprintf (["column %d lies beyond the order %d of the matrix and ", ...
                                  "must be all zero, found %s"], c + 1, N, montrer (v)));
  endif
  error ("lire_kg: line %d: no fault found", q);
endfunction

## A piece of the file as it may be shown in a message: cut, control bytes escaped.
function s = montrer (octets)
  octets = double (octets(:)');
  suite = "";
  if (numel (octets) > 40)
    octets = octets(1:40);
    suite = "...";
  endif
  s = "";
  for o = octets
    if (o < 32 || o == 127)
      s = [s, sprintf("\\x%02x", o)];
    else
      s = [s, char(o)];
    endif
  endfor
  s = ["'", s, suite, "'"];
endfunction

function refuser (chemin, q, quoi)
  if (q == 0)
    error ("lire_kg:format", "%s: %s", chemin, quoi);
  endif
  error ("lire_kg:format", "%s, line %d: %s", chemin, q, quoi);
endfunction
