#pragma once
// Fixed shell programs of the desktop notifier. They take everything as positional
// parameters or read it from pending files with `read`; no text of a notification
// ever becomes part of a command line that a shell parses.
namespace notifier {

// Shows one pending entry: sh -c kFireScript fire FILE
// Entry lines: due epoch, urgency, icon, sound (0/1), title, then the body. The
// title is read with an empty IFS: its blanks are part of it.
inline constexpr const char* kFireScript = R"sh(
f=$1
[ -f "$f" ] || exit 0
{ read -r due; read -r urgency; read -r icon; read -r sound; IFS= read -r title; body=$(cat); } < "$f"
case $urgency in low|normal|critical) ;; *) urgency=normal ;; esac
if [ "$sound" = 1 ]; then
  notify-send --app-name=catarena "--urgency=$urgency" "--icon=$icon" --hint=string:sound-name:message-new-instant -- "$title" "$body"
else
  notify-send --app-name=catarena "--urgency=$urgency" "--icon=$icon" -- "$title" "$body"
fi
)sh";

// The detached scheduler: sh -c kSchedulerScript scheduler FOLDER
// Fires every due catarena-notify-*.pending entry of FOLDER; exits when none is left.
inline constexpr const char* kSchedulerScript = R"sh(
dir=$1
fire() {
  { read -r due; read -r urgency; read -r icon; read -r sound; IFS= read -r title; body=$(cat); } < "$1"
  case $urgency in low|normal|critical) ;; *) urgency=normal ;; esac
  if [ "$sound" = 1 ]; then
    notify-send --app-name=catarena "--urgency=$urgency" "--icon=$icon" --hint=string:sound-name:message-new-instant -- "$title" "$body"
  else
    notify-send --app-name=catarena "--urgency=$urgency" "--icon=$icon" -- "$title" "$body"
  fi
}
# One scheduler per folder: the lock directory holds the pid of the one running.
take_lock() {
  if ! mkdir "$dir/scheduler.lock" 2>/dev/null; then
    pid=$(cat "$dir/scheduler.lock/pid" 2>/dev/null)
    [ -z "$pid" ] && return 1 # another one is just starting
    kill -0 "$pid" 2>/dev/null && return 1
    rm -rf "$dir/scheduler.lock" # left by one that died
    mkdir "$dir/scheduler.lock" 2>/dev/null || return 1
  fi
  echo $$ > "$dir/scheduler.lock/pid"
}
take_lock || exit 0
while :; do
  now=$(date +%s)
  next=
  any=
  for f in "$dir"/catarena-notify-*.pending; do
    [ -f "$f" ] || continue
    any=1
    due=$(head -n 1 "$f")
    case $due in ''|*[!0-9]*) rm -f "$f"; continue ;; esac
    if [ "$due" -le "$now" ]; then
      # the rename is atomic: a second scheduler cannot show it again
      mv "$f" "$f.firing" 2>/dev/null || continue
      fire "$f.firing"
      rm -f "$f.firing"
    elif [ -z "$next" ] || [ "$due" -lt "$next" ]; then
      next=$due
    fi
  done
  if [ -z "$any" ]; then
    rm -rf "$dir/scheduler.lock"
    # one more look: an entry written while we were leaving keeps us going
    set -- "$dir"/catarena-notify-*.pending
    [ -f "$1" ] || exit 0
    take_lock || exit 0
    continue
  fi
  if [ -n "$next" ]; then
    wait=$((next - now))
    [ "$wait" -gt 30 ] && wait=30
    [ "$wait" -lt 1 ] && wait=1
    sleep "$wait"
  fi
done
)sh";

} // namespace notifier
