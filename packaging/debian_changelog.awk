# Makes the Debian changelog of the package from CHANGELOG.md, which is
# the one changelog of the project: each "## VERSION (YYYY-MM-DD)" or
# "## VERSION (unreleased)" section becomes an entry of the same version
# and date with the same items, in Debian's form. A released version goes
# to unstable on its day; an unreleased one is UNRELEASED, dated `date`
# (the build's SOURCE_DATE_EPOCH). The first version must be `version`,
# the project's.
#   awk -v version=V -v date="Thu, 31 Dec 2026 12:00:00 +0000" \
#       -v maintainer="NAME <MAIL>" -f debian_changelog.awk CHANGELOG.md
BEGIN {
  months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec"
  split(months, month_name, " ")
  split("Sun Mon Tue Wed Thu Fri Sat", day_name, " ")
  sections = 0
  item = ""
  status = 0
}

function fail(message) {
  printf "CHANGELOG.md:%d: %s\n", FNR, message > "/dev/stderr"
  status = 1
  exit 1
}

# The weekday of a date, Sunday 0 (Sakamoto's method).
function weekday(y, m, d,    t) {
  split("0 3 2 5 0 3 5 1 4 6 2 4", t, " ")
  if (m < 3) y -= 1
  return (y + int(y / 4) - int(y / 100) + int(y / 400) + t[m] + d) % 7
}

# Prints the item gathered so far as "  * ", its words wrapped at 78
# columns under it.
function flush_item(    words, n, i, line) {
  if (item == "") return
  n = split(item, words, /[ \t]+/)
  line = "  *"
  for (i = 1; i <= n; i++) {
    if (words[i] == "") continue
    if (length(line) + 1 + length(words[i]) > 78 && line !~ /^ *\*?$/) {
      print line
      line = "   "
    }
    line = line " " words[i]
  }
  print line
  item = ""
}

function close_section() {
  flush_item()
  if (sections > 0) {
    print ""
    printf " -- %s  %s\n", maintainer, section_date
  }
}

/^## / {
  close_section()
  if (!match($0, /^## [0-9][0-9A-Za-z.+~-]* \((unreleased|[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\)$/))
    fail("a version heading reads \"## VERSION (unreleased)\" or \"## VERSION (YYYY-MM-DD)\": " $0)
  split($0, part, /[ ()]+/)
  section_version = part[2]
  if (sections == 0 && section_version != version)
    fail("the latest version is " section_version ", the project's " version)
  if (part[3] == "unreleased") {
    distribution = "UNRELEASED"
    section_date = date
  } else {
    distribution = "unstable"
    split(part[3], ymd, "-")
    y = ymd[1] + 0; m = ymd[2] + 0; d = ymd[3] + 0
    if (m < 1 || m > 12 || d < 1 || d > 31) fail("no such date: " part[3])
    section_date = sprintf("%s, %02d %s %04d 00:00:00 +0000", day_name[weekday(y, m, d) + 1], d, month_name[m], y)
  }
  if (sections > 0) print ""
  printf "zelvik (%s) %s; urgency=medium\n\n", section_version, distribution
  sections++
  next
}

# Before the first version: the title.
sections == 0 { next }

/^[ \t]*$/ { flush_item(); next }

# An item of a list starts an item; so does a paragraph or a heading of
# its own. Indented lines, and the lines that follow a paragraph's first,
# continue it.
/^[-*] / { flush_item(); item = substr($0, 3); next }
/^#/ { flush_item(); sub(/^#+ */, ""); item = $0; flush_item(); next }
/^[ \t]/ { item = item " " $0; next }
{ item = (item == "") ? $0 : item " " $0 }

END {
  if (status != 0) exit status
  if (sections == 0) { FNR = 0; fail("no version heading (\"## VERSION (unreleased)\")") }
  close_section()
}
