<?php
// Reads a file as PHP reads an ini file with parse_ini_file(FILE, true,
// INI_SCANNER_RAW) and prints what it found, as one JSON object:
//
//   php read_php_ini.php FILE
//
//   "refused": null, or PHP's warning when it refuses the file;
//   "read":    what it read (null when refused): PHP's array as a list of
//              [key, value] pairs in the array's order, where a key is a
//              string or an integer (PHP turns "1" into 1) and a value is a
//              string or, for a section or an array key, such a list;
//   "lines":   each line of the file read alone the same way, in file order:
//              {"line": its number from 1, "refused", "read"}, the line
//              read with its line end. Lines end at "\r\n", "\n" or "\r",
//              as PHP's scanner ends them. A header
//              line reads as [[name, []]], a key line as [[name, value]],
//              a line of an array key as [[name, [[index, value]]]], and a
//              comment, a blank line or a line without "=" as [].
//
// Strings are printed byte for byte: each byte is the JSON character of
// the same code (U+0000 to U+00FF), so a reader decoding them as Latin-1
// gets the bytes back. Status 0 when the file was read or refused, 2 when
// it could not be opened.

function bytes_json(string $bytes): string {
    $out = '"';
    $length = strlen($bytes);
    for ($i = 0; $i < $length; ++$i) {
        $code = ord($bytes[$i]);
        if ($code === 0x22 || $code === 0x5c) {
            $out .= '\\' . $bytes[$i];
        } elseif ($code < 0x20 || $code >= 0x7f) {
            $out .= sprintf('\\u%04x', $code);
        } else {
            $out .= $bytes[$i];
        }
    }
    return $out . '"';
}

function tree_json(array $tree): string {
    $pairs = [];
    foreach ($tree as $key => $value) {
        $key_text = is_int($key) ? (string)$key : bytes_json($key);
        $value_text = is_array($value) ? tree_json($value) : bytes_json((string)$value);
        $pairs[] = '[' . $key_text . ',' . $value_text . ']';
    }
    return '[' . implode(',', $pairs) . ']';
}

// What parse_ini_string makes of text: [refusal or null, array or null].
function read_text(string $text): array {
    $warning = null;
    set_error_handler(function (int $level, string $message) use (&$warning): bool {
        $warning = $message;
        return true;
    });
    $read = parse_ini_string($text, true, INI_SCANNER_RAW);
    restore_error_handler();
    if ($read === false) return [$warning ?? 'refused', null];
    return [null, $read];
}

function answer_json(?string $refused, ?array $read): string {
    return '"refused":' . ($refused === null ? 'null' : bytes_json($refused))
        . ',"read":' . ($read === null ? 'null' : tree_json($read));
}

if ($argc !== 2) {
    fwrite(STDERR, "usage: php read_php_ini.php FILE\n");
    exit(2);
}
$path = $argv[1];
$text = @file_get_contents($path);
if ($text === false) {
    fwrite(STDERR, "read_php_ini.php: cannot open $path\n");
    exit(2);
}

// The whole file as parse_ini_file reads it.
$warning = null;
set_error_handler(function (int $level, string $message) use (&$warning): bool {
    $warning = $message;
    return true;
});
$whole = parse_ini_file($path, true, INI_SCANNER_RAW);
restore_error_handler();
$refused = $whole === false ? ($warning ?? 'refused') : null;
if ($whole === false) $whole = null;

$lines = [];
// Each line keeps its line end: a value that ends the text reads otherwise.
preg_match_all('/[^\r\n]*(?:\r\n|\n|\r)|[^\r\n]+$/', $text, $found);
$pieces = $found[0];
foreach ($pieces as $index => $line) {
    [$line_refused, $line_read] = read_text($line);
    $lines[] = '{"line":' . ($index + 1) . ',' . answer_json($line_refused, $line_read) . '}';
}

echo '{' . answer_json($refused, $whole) . ',"lines":[' . implode(",\n", $lines) . "]}\n";
exit(0);
