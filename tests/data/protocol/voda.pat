[DAT]
T_PAT=20251020091105

[Aplikace-ZD]
VC=31877
RGTYP=2
TYP=420201
PocOkruhu=1
Mereni1=4
Atm=0.1
Tabl=2
TlakVodyTB=Voda 1.600 MPa

[Aplikace-M]
NAZOK=Výmìníková stanice
NAZOK2=ELVOR 29
GJOULE=1
hmpr=25
Qvpr=25.5
QnaM=1
tepv=90
DeltaT=30
tlakv=1.6
teplomer=2
teplZ=0
teplK=200
Predavaci=0
sigprut=3
konstvod=10
Kaskada=0
Chlad=0

[Tabulky-Voda]
TlakvodyTB=Voda 1.600 MPa

[Aplikace-O]
Iout=0
Iout1min=0
Iout1=30
IoutU1=t/h
