#!/bin/sh
# SPDX-License-Identifier: MIT
# Il registro on a machine with the record files: the keeper service keeps games of known
# answers; a parent in the registro's group reads the grid from its accessibility tree (the
# facts as column headers, each child as a row header, who most needs help first, the class's
# row last, every cell's words, the first saying whose row it is), and forgets the child who needs help most, everywhere the
# machine keeps them; a user outside the group is told why, and reads no name.
# Needs root. Usage: registro.sh REGISTRO KEEPER PREFIX GAME
set -eu
[ "$(id -u)" = 0 ] || { echo "needs root: skipped"; exit 77; }
registro=$1
keeper=$2
prefix=$3
game=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
parent=$(test_user registro-parent)
other=$(test_user registro-other)
owner=$(test_user keeper)
group=$(test_user registro) # the group this run's keeper and registro were built for
# The other user's subordinate IDs, this run's own, and a directory's account among them.
first=$((200000 + $(run_number) * 1000))
range=$first-$((first + 999))
directory_id=$((first + 123))

service_users "$prefix" "$parent" "$other" "$owner"
getent group "$group" >/dev/null || groupadd -r "$group"
forget_group() {
    status=$?
    set +e
    usermod --del-subuids "$range" "$other" 2>/dev/null
    groupdel "$group" 2>/dev/null
    (exit "$status") # forget_service takes the test's status, and ends with it
    forget_service
}
trap forget_group EXIT
usermod -a -G "$group" "$parent"
# The other user's subordinate IDs, which a directory's account below lies among: there before
# the keeper starts, so that it knows them from the first.
usermod --add-subuids "$range" "$other"
rm -rf "$prefix"
service_records "$prefix" "$game" "$keeper" "$owner" "$parent"
cp "$registro" "$prefix/bin/quinzetta-registro"
cp "$here/registroread.sh" "$here/keeperclient.py" "$prefix/scripts/"
chmod a+rx "$prefix/bin/quinzetta-registro" "$prefix/scripts/registroread.sh"
mkdir -p "$prefix/other"
chown "$other" "$prefix/other"
socket="$prefix/run/keeper.socket"
start_service "$prefix/bin/quinzetta-keeper" "$prefix/service.log" "$owner"

# Games of known answers: Pia misses 5 × 7 again and again; Ugo gets everything right but
# 5 × 2, missed both times it was asked: few asks, but plainly to practise.
client() { python3 "$here/keeperclient.py" "$socket" "$@" >/dev/null; }
client game Pia 3:1 3:1 3:1 7:0 7:0 7:1
client game Pia 3:1 3:1 3:1 7:0 7:0 7:0
client game Ugo 3:1 3:1 3:1 7:1 7:1 7:1 2:0
client game Ugo 3:1 3:1 3:1 7:1 7:1 7:1 2:0

read_as() { # USER HOME [ACTIONS]
    runuser -u "$1" -- env -i PATH="$PATH" HOME="$2" QT_SCALE_FACTOR="${QT_SCALE_FACTOR:-1}" \
        SCREEN_SIZE="${SCREEN_SIZE:-1280x1024x24}" sh "$prefix/scripts/registroread.sh" \
        "$prefix/bin/quinzetta-registro" "$2/registro" "${3:-}"
}
read_as "$parent" "$prefix/work" "child forget" >"$prefix/parent.txt" 2>&1 || { cat "$prefix/parent.txt"; fail "the parent's registro"; }
# The headers as spoken ("5 per 7": the Italian voice says nothing for "×"), each cell naming
# its child and its fact, so that a cell reached alone is understood.
grep -qx "5 per 0 | 5 per 1 | 5 per 2 | 5 per 3 | 5 per 4 | 5 per 5 | 5 per 6 | 5 per 7 | 5 per 8 | 5 per 9" "$prefix/parent.txt" ||
    { cat "$prefix/parent.txt"; fail "the grid's column headers"; }
row_of() { # HEADER CELL... : the row as the table prints it
    header=$1
    shift
    line="$header:"
    fact=0
    for cell; do
        line="$line${fact:+$([ "$fact" = 0 ] || echo ' |')} $header, 5 per $fact: $cell"
        fact=$((fact + 1))
    done
    echo "$line"
}
rows=$(sed '/^child:/q' "$prefix/parent.txt" | grep -E "^(Pia|Ugo|Tutta la classe)")
never="mai chiesto"
expected="$(row_of "Pia (root)" "$never" "$never" "$never" "100 % su 6, bene" "$never" "$never" "$never" "17 % su 6, da ripassare" "$never" "$never")
$(row_of "Ugo (root)" "$never" "$never" "0 giuste su 2, da ripassare" "100 % su 6, bene" "$never" "$never" "$never" "100 % su 6, bene" "$never" "$never")
$(row_of "Tutta la classe" "$never" "$never" "0 giuste su 2, da ripassare, tra i più difficili" "100 % su 12, bene" "$never" "$never" "$never" "58 % su 12, da ripassare, tra i più difficili" "$never" "$never")"
[ "$rows" = "$expected" ] || { cat "$prefix/parent.txt"; fail "the grid's rows"; }
grep -q "label | I fatti più difficili per la classe: 5 per 2, 5 per 7. |" "$prefix/parent.txt" ||
    { cat "$prefix/parent.txt"; fail "the class's hardest facts"; }
# Pia's page: her two games, each ended with Exit, her facts' times and her weeks; the chart
# says where its figures are.
page=$(sed -n '/^child:/,/^forgotten:/p' "$prefix/parent.txt")
for wanted in "dialog | La pagina di Pia (root) |" "label | Pia (root): 2 partite nel periodo, " \
    "table | Settimane |" "table | I fatti più lenti |" "table | Le ultime partite |" \
    "| Grafico delle settimane | Le stesse cifre sono nella tabella Settimane." "table cell | Esci |"; do
    echo "$page" | grep -qF "$wanted" || { cat "$prefix/parent.txt"; fail "Pia's page lacks: $wanted"; }
done
[ "$(echo "$page" | grep -c "table cell | Esci |")" = 2 ] || { cat "$prefix/parent.txt"; fail "Pia's last games"; }
# Pia forgotten from the registro: gone from the grid and from the games file, the keeper's
# log counting what went and never naming her.
after=$(sed -n '/^forgotten:/,$p' "$prefix/parent.txt")
echo "$after" | grep -q "label | Dimenticate 2 partite di Pia (root). |" &&
    ! echo "$after" | grep -q "^Pia" && echo "$after" | grep -q "^Ugo (root):" ||
    { cat "$prefix/parent.txt"; fail "Pia was not forgotten"; }
! grep -q "Pia" "$prefix/records/partite/partite.log" && grep -q "Ugo" "$prefix/records/partite/partite.log" ||
    fail "the games file after forgetting Pia: $(cat "$prefix/records/partite/partite.log")"
grep -q "^quinzetta-keeper: [0-9-]* [0-9:]*: il registro of user $(id -u "$parent") ($parent) forgot a child's 2 games$" \
    "$prefix/service.log" && ! grep -q Pia "$prefix/service.log" ||
    fail "the keeper's log of the forgetting: $(cat "$prefix/service.log")"

# At 200 %, the same grid, drawn twice as large.
QT_SCALE_FACTOR=2 SCREEN_SIZE=2560x2048x24 read_as "$parent" "$prefix/work" "child" >"$prefix/large.txt" 2>&1 ||
    { cat "$prefix/large.txt"; fail "the registro at 200 %"; }
grep -q "^Ugo (root): " "$prefix/large.txt" || { cat "$prefix/large.txt"; fail "the grid at 200 %"; }
cp "$prefix/work/registro/registro.png" "${SCREENSHOTS:-/tmp}/registro-200.png" 2>/dev/null || true
cp "$prefix/work/registro/child.png" "${SCREENSHOTS:-/tmp}/registro-child-200.png" 2>/dev/null || true

# By keyboard, as a teacher who cannot see: the period's value is the chooser's description,
# and each day field's day in words; choosing another period keeps the keyboard on the
# chooser (nothing else is read); Enter on the focused CSV button opens the save dialog, and
# what the export did has the keyboard once it is written, so that it is heard.
read_as "$parent" "$prefix/work" "period export" >"$prefix/keys.txt" 2>&1 ||
    { cat "$prefix/keys.txt"; fail "the parent's registro by keyboard"; }
year=$(date +%Y)
[ "$(date +%m)" -ge 9 ] || year=$((year - 1))
sed '/^period:/q' "$prefix/keys.txt" | grep -q "^ *combo box | [^|]* | Quest'anno scolastico$" &&
    sed '/^period:/q' "$prefix/keys.txt" | grep -q " | 1 settembre $year$" ||
    { cat "$prefix/keys.txt"; fail "the period's value is not told"; }
sed -n '/^period:/,/^exported:/p' "$prefix/keys.txt" | grep -q "^combo box | [^|]* | Dal … al …$" ||
    { cat "$prefix/keys.txt"; fail "a change of period moved the keyboard"; }
sed -n '/^exported:/,$p' "$prefix/keys.txt" | grep -qx "label | Scritto in $prefix/work/registro/export.csv. | " &&
    [ -s "$prefix/work/registro/export.csv" ] ||
    { cat "$prefix/keys.txt"; fail "Enter on the CSV button, or the export's sentence"; }

# Out of the program, with no window: the CSV holds the grid's figures as a spreadsheet in
# Italian reads them, the PDF the grid's text.
runuser -u "$parent" -- env -i PATH="$PATH" HOME="$prefix/work" QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/quinzetta-registro" --csv "$prefix/work/registro.csv" --pdf "$prefix/work/registro.pdf" ||
    fail "the registro's --csv and --pdf"
grep -q '^Ugo;root;;0;;0;"0,0";2;"100,0";6;;0;;0;;0;"100,0";6;;0;;0;"85,7";14.$' "$prefix/work/registro.csv" ||
    fail "Ugo's line in the CSV: $(cat "$prefix/work/registro.csv")"
[ "$(head -c 3 "$prefix/work/registro.csv" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the CSV has no UTF-8 mark"
pdftotext -layout "$prefix/work/registro.pdf" "$prefix/work/registro.txt"
grep -q "Il registro della quinzetta del 5" "$prefix/work/registro.txt" &&
    grep -q "100 % su 6, bene" "$prefix/work/registro.txt" && grep -q "^Ugo (root) " "$prefix/work/registro.txt" ||
    fail "the PDF's text: $(cat "$prefix/work/registro.txt")"
cp "$prefix/work/registro.pdf" "${SCREENSHOTS:-/tmp}/registro.pdf" 2>/dev/null || true

# A user outside the group: one clear sentence, and nobody's name.
read_as "$other" "$prefix/other" >"$prefix/other.txt" 2>&1 || { cat "$prefix/other.txt"; fail "the other user's registro"; }
grep -q "Questo registro non si può leggere da questo utente: lo leggono solo l'amministratore del computer e chi è nel gruppo $group." \
    "$prefix/other.txt" || { cat "$prefix/other.txt"; fail "the other user was not told why"; }
! grep -Eq "Pia|Ugo" "$prefix/other.txt" || { cat "$prefix/other.txt"; fail "the other user read the names"; }
# Nor can they export it: one sentence, exit 1, and no file at all.
code=0
runuser -u "$other" -- env -i PATH="$PATH" HOME="$prefix/other" QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/quinzetta-registro" --csv "$prefix/other/registro.csv" >"$prefix/other-csv.txt" 2>&1 || code=$?
[ "$code" = 1 ] && [ ! -e "$prefix/other/registro.csv" ] &&
    grep -q "^quinzetta-registro: Questo registro non si può leggere da questo utente" "$prefix/other-csv.txt" ||
    fail "the other user's --csv: exit $code, $(cat "$prefix/other-csv.txt"), $(ls "$prefix/other")"
for _ in $(seq 30); do
    grep -q "il registro for a user outside its group" "$prefix/service.log" && break
    sleep 0.1
done
grep -q "il registro for a user outside its group" "$prefix/service.log" ||
    fail "the refusal was not counted: $(cat "$prefix/service.log")"
# A directory's account, known to the system only through a user database it asks over a Unix
# socket (a varlink service of the test's own, which nss-systemd asks, as SSSD's or
# systemd-userdbd's would be), whose ID lies in the other user's subordinate range and whose
# primary group is the registro's: it is itself, not the range's owner, reads il registro by
# its own group, and its game is kept under its own login, whatever login it tells.
if [ -d /run/systemd ] && grep -q '^passwd:.*systemd' /etc/nsswitch.conf; then
    directory=quinzetta-dir$$
    userdb="/run/systemd/userdb/io.quinzetta.Test$$"
    python3 "$here/userdb.py" "$userdb" "$directory" $directory_id "$(getent group "$group" | cut -d: -f3)" \
        >"$prefix/userdb.log" 2>&1 &
    userdb_pid=$!
    forget_directory() {
        kill "$userdb_pid" 2>/dev/null || true
        rm -f "$userdb"
    }
    for _ in $(seq 50); do
        [ "$(getent passwd $directory_id | cut -d: -f1)" = "$directory" ] && break
        sleep 0.1
    done
    [ "$(getent passwd $directory_id | cut -d: -f1)" = "$directory" ] || { forget_directory; fail "the directory's account is not seen"; }
    ! grep -q "^$directory:" /etc/passwd || { forget_directory; fail "the directory's account is in /etc/passwd"; }
    mkdir -p "$prefix/directory"
    chown $directory_id "$prefix/directory"
    read_as "$directory" "$prefix/directory" >"$prefix/directory.txt" 2>&1 || true
    LOGIN="$parent" runuser -u "$directory" -- env LOGIN="$parent" \
        python3 "$prefix/scripts/keeperclient.py" "$socket" game Lia 3:1 >/dev/null 2>&1 || true
    forget_directory
    grep -q "^Ugo (root): " "$prefix/directory.txt" ||
        { cat "$prefix/directory.txt"; fail "the directory's account, in the group by its primary group, did not read il registro"; }
    for _ in $(seq 30); do
        grep -q "	Lia$" "$prefix/records/partite/partite.log" && break
        sleep 0.1
    done
    grep -q "^G	[^	]*	[0-9]*	$directory_id	$directory	Lia$" "$prefix/records/partite/partite.log" ||
        fail "the directory's account's game: $(grep "Lia" "$prefix/records/partite/partite.log")"
else
    echo "no systemd user database in NSS here: the directory's account is not tried"
fi
cp "$prefix/work/registro/registro.png" "${SCREENSHOTS:-/tmp}/registro-parent.png" 2>/dev/null || true
cp "$prefix/other/registro/registro.png" "${SCREENSHOTS:-/tmp}/registro-other.png" 2>/dev/null || true
cp "$prefix/work/registro/forgotten.png" "${SCREENSHOTS:-/tmp}/registro-forgotten.png" 2>/dev/null || true
cp "$prefix/work/registro/child.png" "${SCREENSHOTS:-/tmp}/registro-child.png" 2>/dev/null || true
