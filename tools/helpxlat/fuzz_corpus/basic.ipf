:userdoc.
:title.Sample
:h1 id=intro.Getting started
:p.Text with &amp. and &ae. and "quotes" <b>.
.br
.*a comment
:ul.
:li.one
:eul.
:euserdoc.
