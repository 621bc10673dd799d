## Times octave/lire_kg.m against the textscan snippet the README gave before it, in one
## Octave, on the same kg.vorn: the snippet once (it is slow), lire_kg rep times.
##   octave --no-gui --quiet --no-history bench/chargeurs.m KG.VORN [repetitions] | --une KG
args = argv ();
if (strcmp (args{1}, "--une"))
  # One reading, for the time and the peak memory measured outside.
  addpath (fullfile (fileparts (mfilename ("fullpath")), "..", "octave"));
  [K, P] = lire_kg (args{2});
  printf ("order %d, %d entries\n", rows (K), nnz (P));
  return;
endif
chemin = args{1};
rep = 3;
if (numel (args) > 1)
  rep = str2double (args{2});
endif
addpath (fullfile (fileparts (mfilename ("fullpath")), "..", "octave"));
tl = zeros (rep, 1);
for r = 1:rep
  tic; K = lire_kg (chemin); tl(r) = toc;
endfor
tic;
# The README's snippet, as it stood.
c = textscan(fileread(chemin), "k[%d][%d]= %f");
n = double(max(c{1}));
K2 = full(sparse(double(c{1}), double(c{2}), c{3}));
K2 = K2(:, 1:n);                              % drop the zero columns at the end
ts = toc;
ecart = max (max (abs (K - K2))) / max (max (abs (K)));
printf ("  snippet (textscan)  %.3f s   once\n", ts);
printf ("  lire_kg             %.3f / %.3f s   best / median of %d; order %d, %d entries, max relative difference %.2g\n",
        min (tl), median (tl), rep, rows (K), nnz (K), ecart);
printf ("  snippet / lire_kg   %.1f (median)  %.1f (best)   goal >= 10\n", ts / median (tl), ts / min (tl));
